# The Debian package: cmake --workflow --preset package (CMakePresets.json) configures for /usr,
# builds and runs CPack's DEB generator. One package holds the library, the headers and the
# development files, quarvel, its man page and its bash completion; dpkg-shlibdeps computes the
# dependencies from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VENDOR "The Quarvel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "background virus scanning and quarantine library, with a command-line host")
set(CPACK_PACKAGE_DESCRIPTION
    "libquarvel.so scans files and folders with libclamav on its own threads,
quarantines files into a hidden store at the root of their drive, and
restores and lists them; quarvel makes the same operations available on the
command line. The package holds the library, its header, CMake package and
pkg-config file, and quarvel with its man page and bash completion.
Run as root from the system's folders, the library logs to /var/log/quarvel;
run by another user, to ~/.local/state/quarvel. Licence: GPL-2.0-or-later.")
set(CPACK_PACKAGE_CONTACT "Quarvel developers <maintainers@quarvel.invalid>")
set(CPACK_STRIP_FILES ON)
# The licence: LICENSE for CPack, and the machine-readable copyright file in the package's
# /usr/share/doc/quarvel, which names it (GPL-2+, with the text in /usr/share/common-licenses).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Hosts see the library as package quarvel of this version or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The library reads signature databases that freshclam keeps up to date.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "clamav-freshclam")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# The loader's cache is refreshed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)

include(CPack)
