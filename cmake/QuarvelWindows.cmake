# What the Windows build has to hand. Boost comes from Debian's source package
# (QuarvelWindowsBoost.cmake). Scanning needs a libclamav built for Windows: given its root
# (include/clamav.h, lib/libclamav.dll.a or lib/libclamav.a), the scan library, the DLL and the
# command-line host are built too; without it they are left out, and the configure step says so.
include(${CMAKE_CURRENT_LIST_DIR}/QuarvelWindowsBoost.cmake)

set(QUARVEL_CLAMAV_ROOT "" CACHE PATH "Root of a libclamav built for Windows (include/, lib/)")
set(QUARVEL_HAVE_SCANNING OFF)
if(QUARVEL_CLAMAV_ROOT)
  find_library(QUARVEL_CLAMAV_LIBRARY NAMES clamav libclamav PATHS ${QUARVEL_CLAMAV_ROOT}/lib NO_DEFAULT_PATH
               NO_CMAKE_FIND_ROOT_PATH)
  if(NOT QUARVEL_CLAMAV_LIBRARY OR NOT EXISTS ${QUARVEL_CLAMAV_ROOT}/include/clamav.h)
    message(FATAL_ERROR "QUARVEL_CLAMAV_ROOT=${QUARVEL_CLAMAV_ROOT} holds no include/clamav.h and lib/libclamav")
  endif()
  add_library(PkgConfig::CLAMAV UNKNOWN IMPORTED)
  # clamav.h includes winsock2.h, which must come before windows.h's older winsock.h: a lean
  # windows.h includes none.
  set_target_properties(PkgConfig::CLAMAV PROPERTIES IMPORTED_LOCATION ${QUARVEL_CLAMAV_LIBRARY}
                                                      INTERFACE_INCLUDE_DIRECTORIES ${QUARVEL_CLAMAV_ROOT}/include
                                                      INTERFACE_COMPILE_DEFINITIONS WIN32_LEAN_AND_MEAN)
  quarvel_windows_boost_thread()
  # nlohmann/json (the command-line host's JSON output) is headers only: the host system's copy
  # serves, through a folder that holds only it (the host's include folder would hide the
  # toolchain's C library headers).
  find_path(QUARVEL_JSON_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
  if(NOT QUARVEL_JSON_INCLUDE)
    message(FATAL_ERROR "quarvel.exe needs nlohmann/json.hpp (Debian: nlohmann-json3-dev)")
  endif()
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/json-include)
  file(CREATE_LINK ${QUARVEL_JSON_INCLUDE}/nlohmann ${PROJECT_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                                ${PROJECT_BINARY_DIR}/json-include)
  set(QUARVEL_HAVE_SCANNING ON)
  message(STATUS "Windows build with the libclamav in ${QUARVEL_CLAMAV_ROOT}: the scan library, the library "
                 "DLL, quarvel.exe and their suites are built")
else()
  message(STATUS "Windows build without a libclamav for Windows (QUARVEL_CLAMAV_ROOT unset): the scan "
                 "library, the library DLL, quarvel.exe and their tests are left out; the platform, util, "
                 "log and quarantine libraries and their tests are built")
endif()
