# The Debian packages: cmake --workflow --preset package (CMakePresets.json) configures for /usr,
# builds and runs CPack's DEB generator, one package per install component (QuarvelInstall.cmake):
#   libquarvel1     the shared library and its SONAME link, with a shlibs file for the hosts
#   libquarvel-dev  the headers, the CMake package, quarvel.pc and the unversioned link
#   quarvel         the command-line host, its man page and its bash completion
# The two others depend on the library of exactly this version; dpkg-shlibdeps computes the
# rest from the binaries.
if(NOT DEFINED QUARVEL_INSTALL_COMPONENTS)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VENDOR "The Quarvel developers")
# Each package has its own summary, the first line of its description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "Quarvel developers <maintainers@quarvel.invalid>")
set(CPACK_STRIP_FILES ON)
# The licence: LICENSE for CPack, and the machine-readable copyright file in each package's
# /usr/share/doc folder, which names it (GPL-2+, with the text in /usr/share/common-licenses).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QUARVEL_INSTALL_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds libquarvel.so.N for quarvel in the build tree; the dependency on it is
# the component dependency below, so the missing shlibs information there is no error.
get_target_property(library_dir quarvel LIBRARY_OUTPUT_DIRECTORY)
if(NOT library_dir)
  get_target_property(library_dir quarvel BINARY_DIR)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${library_dir})
# Hosts linked against libquarvel.so.N depend on libquarvel1 of this version or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(common_text "Quarvel scans files and folders with libclamav on the library's own threads,
quarantines files into a hidden store at the root of their drive, and
restores and lists them.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${QUARVEL_PACKAGE_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "background virus scanning and quarantine library
${common_text}
This package holds the shared library. Run as root from the system's
folders, the library logs to /var/log/quarvel; run by another user, to
~/.local/state/quarvel. Licence: GPL-2.0-or-later.")
# The loader's cache is refreshed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${QUARVEL_PACKAGE_development})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "background virus scanning and quarantine library (development files)
${common_text}
This package holds what a host needs to build against the library: the
header, the CMake package (find_package(Quarvel), target Quarvel::quarvel)
and the pkg-config file quarvel.pc. The header needs neither Boost nor
libclamav.")

if(tool IN_LIST QUARVEL_INSTALL_COMPONENTS)
  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${QUARVEL_PACKAGE_tool})
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
  # The library reads the signature databases that freshclam keeps up to date; a suggestion
  # only, since freshclam's own recommendations bring a cron daemon and a mail server.
  set(CPACK_DEBIAN_TOOL_PACKAGE_SUGGESTS "clamav-freshclam, bash-completion")
  set(CPACK_DEBIAN_TOOL_DESCRIPTION "background virus scanning and quarantine, on the command line
${common_text}
This package holds quarvel, which makes the library's scans and quarantine
available on the command line, with its man page and bash completion.")
endif()

include(CPack)
