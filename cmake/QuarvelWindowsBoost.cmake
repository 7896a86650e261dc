# Boost for the Windows build. Debian ships no Boost built for mingw-w64, so the headers and the
# few compiled sources the libraries need (Boost.Filesystem; Boost.System is header-only) come
# from Debian's Boost source package, unpacked by scripts/test-windows.sh into
# QUARVEL_BOOST_SOURCE: include/ with every library's headers, libs/filesystem/src/ with its sources.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(quarvel_cache_home $ENV{XDG_CACHE_HOME})
else()
  set(quarvel_cache_home $ENV{HOME}/.cache)
endif()
set(QUARVEL_BOOST_SOURCE "${quarvel_cache_home}/quarvel-windows/boost" CACHE PATH
    "Boost's sources for the Windows build (include/ and libs/filesystem/src/)")
if(NOT EXISTS ${QUARVEL_BOOST_SOURCE}/include/boost/version.hpp
   OR NOT EXISTS ${QUARVEL_BOOST_SOURCE}/libs/filesystem/src/operations.cpp)
  message(FATAL_ERROR "No Boost sources in ${QUARVEL_BOOST_SOURCE}: scripts/test-windows.sh unpacks "
                      "Debian's Boost source package there, or set QUARVEL_BOOST_SOURCE")
endif()

add_library(quarvel_boost_headers INTERFACE)
target_include_directories(quarvel_boost_headers SYSTEM INTERFACE ${QUARVEL_BOOST_SOURCE}/include)
# Static Boost, no auto-linking pragmas; the Windows API of Windows 7 and later.
target_compile_definitions(quarvel_boost_headers INTERFACE BOOST_ALL_NO_LIB BOOST_ALL_STATIC_LINK
                                                           BOOST_USE_WINDOWS_H _WIN32_WINNT=0x0601)
add_library(Boost::headers ALIAS quarvel_boost_headers)
add_library(Boost::system ALIAS quarvel_boost_headers)

set(quarvel_boost_filesystem_sources
  codecvt_error_category.cpp
  directory.cpp
  exception.cpp
  operations.cpp
  path.cpp
  path_traits.cpp
  portability.cpp
  unique_path.cpp
  utf8_codecvt_facet.cpp
  windows_file_codecvt.cpp)
list(TRANSFORM quarvel_boost_filesystem_sources PREPEND ${QUARVEL_BOOST_SOURCE}/libs/filesystem/src/)
add_library(quarvel_boost_filesystem STATIC ${quarvel_boost_filesystem_sources})
target_link_libraries(quarvel_boost_filesystem PUBLIC quarvel_boost_headers)
target_compile_definitions(quarvel_boost_filesystem PRIVATE BOOST_FILESYSTEM_SOURCE)
# Boost's own code is not held to this project's warnings.
target_compile_options(quarvel_boost_filesystem PRIVATE -w)
add_library(Boost::filesystem ALIAS quarvel_boost_filesystem)

# Boost.Thread, for the scan workers: only a build with scanning needs it.
function(quarvel_windows_boost_thread)
  set(sources win32/thread.cpp win32/tss_dll.cpp win32/tss_pe.cpp win32/thread_primitives.cpp future.cpp)
  list(TRANSFORM sources PREPEND ${QUARVEL_BOOST_SOURCE}/libs/thread/src/)
  add_library(quarvel_boost_thread STATIC ${sources})
  target_link_libraries(quarvel_boost_thread PUBLIC quarvel_boost_headers)
  target_compile_definitions(quarvel_boost_thread PRIVATE BOOST_THREAD_BUILD_LIB)
  target_compile_options(quarvel_boost_thread PRIVATE -w)
  add_library(Boost::thread ALIAS quarvel_boost_thread)
endfunction()
