# Install rules, in the GNU folders, in three components that the Debian packages follow:
#   runtime      libquarvel.so.N with its SONAME link (and, for the system, /var/log/quarvel)
#   development  the unversioned libquarvel.so link, the public headers, a CMake package
#                (find_package(Quarvel), target Quarvel::quarvel) and quarvel.pc
#   tool         quarvel with its man page and bash completion, when the command-line host is built
# Each component carries the copyright file and the changelog in share/doc/<its package>.
include(CMakePackageConfigHelpers)

# The package of each component, as Debian names a library's packages by its SONAME.
set(QUARVEL_PACKAGE_runtime libquarvel${PROJECT_VERSION_MAJOR})
set(QUARVEL_PACKAGE_development libquarvel-dev)
set(QUARVEL_PACKAGE_tool quarvel)
set(QUARVEL_INSTALL_COMPONENTS runtime development)
if(TARGET quarvel_cli)
  list(APPEND QUARVEL_INSTALL_COMPONENTS tool)
endif()

set(QUARVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quarvel)

install(TARGETS quarvel EXPORT QuarvelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
# A host in a system folder run by root logs here; an install for the system (the package) owns it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  install(DIRECTORY DESTINATION ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/log/quarvel COMPONENT runtime)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/quarvel/Quarvel.h ${PROJECT_BINARY_DIR}/include/quarvel/QuarvelExport.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quarvel COMPONENT development)

install(EXPORT QuarvelTargets NAMESPACE Quarvel:: DESTINATION ${QUARVEL_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuarvelConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuarvelConfig.cmake INSTALL_DESTINATION ${QUARVEL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuarvelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuarvelConfig.cmake ${PROJECT_BINARY_DIR}/QuarvelConfigVersion.cmake
        DESTINATION ${QUARVEL_CMAKE_DIR} COMPONENT development)

# quarvel.pc names the prefix given at install time (cmake --install --prefix, or the package's
# /usr), so one build installs correctly anywhere.
set(QUARVEL_PC_PREFIX "@INSTALL_PREFIX@")
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QUARVEL_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QUARVEL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quarvel.pc.in ${PROJECT_BINARY_DIR}/quarvel.pc.in @ONLY)
install(CODE "
  file(READ \"${PROJECT_BINARY_DIR}/quarvel.pc.in\" pc)
  string(REPLACE \"@INSTALL_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/quarvel.pc\" \"\${pc}\")" COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/quarvel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(TARGET quarvel_cli)
  # The installed quarvel finds libquarvel.so beside itself (bin/../lib); in a system library
  # folder the loader finds it anyway, and a package carries no search path.
  list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" system_libdir)
  if(system_libdir EQUAL -1)
    file(RELATIVE_PATH libdir_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(quarvel_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_from_bin}")
  endif()
  install(TARGETS quarvel_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)

  configure_file(${PROJECT_SOURCE_DIR}/packaging/quarvel.1.in ${PROJECT_BINARY_DIR}/quarvel.1 @ONLY)
  set(man_page ${PROJECT_BINARY_DIR}/quarvel.1.gz)
  add_custom_command(OUTPUT ${man_page} COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/quarvel.1
                     DEPENDS ${PROJECT_BINARY_DIR}/quarvel.1 VERBATIM)
  add_custom_target(quarvel_man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES ${QUARVEL_COMPLETION}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME quarvel COMPONENT tool)
  if(NOT WIN32)
    # systemd's user units: the watch of a folder under the home folder and the weekly home scan,
    # where the user manager looks for a package's units (lib/systemd/user under the prefix).
    set(QUARVEL_UNIT_BINARY ${CMAKE_INSTALL_FULL_BINDIR}/quarvel)
    foreach(unit quarvel-watch@.service quarvel-scan.service quarvel-scan.timer)
      configure_file(${PROJECT_SOURCE_DIR}/packaging/systemd/${unit}.in ${PROJECT_BINARY_DIR}/systemd/${unit} @ONLY)
      install(FILES ${PROJECT_BINARY_DIR}/systemd/${unit} DESTINATION lib/systemd/user COMPONENT tool)
    endforeach()
  endif()
endif()
# The copyright file and a changelog entry for this version (dated SOURCE_DATE_EPOCH when set).
string(TIMESTAMP QUARVEL_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog} COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(quarvel_changelog ALL DEPENDS ${changelog})
foreach(component IN LISTS QUARVEL_INSTALL_COMPONENTS)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUARVEL_PACKAGE_${component}} COMPONENT ${component})
endforeach()
