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
  set_target_properties(PkgConfig::CLAMAV PROPERTIES IMPORTED_LOCATION ${QUARVEL_CLAMAV_LIBRARY}
                                                      INTERFACE_INCLUDE_DIRECTORIES ${QUARVEL_CLAMAV_ROOT}/include)
  quarvel_windows_boost_thread()
  set(QUARVEL_HAVE_SCANNING ON)
else()
  message(STATUS "Windows build without a libclamav for Windows (QUARVEL_CLAMAV_ROOT unset): the scan "
                 "library, the library DLL, quarvel.exe and their tests are left out; the platform, util, "
                 "log and quarantine libraries and their tests are built")
endif()
