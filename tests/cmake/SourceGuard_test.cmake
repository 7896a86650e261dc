# The configure step's source guard (quarvel_sources_listed) against scratch projects: each case
# is a folder holding some .cpp files and a CMakeLists.txt that lists sources and calls the
# guard; the configure must refuse exactly the file named, or accept the folder when none is.
#   cmake -DGUARD=cmake/QuarvelComponent.cmake -DWORK=scratch-folder [-DGENERATOR=Ninja] -P this
cmake_minimum_required(VERSION 3.25)

set(failures 0)
set(n 0)

# guard_case(NAME REFUSED LISTING file...): REFUSED is the file the configure must refuse, empty
# when it must accept the folder; LISTING goes into the folder's CMakeLists.txt before the guard.
function(guard_case name refused listing)
  math(EXPR n "${n} + 1")
  set(n ${n} PARENT_SCOPE)
  set(folder ${WORK}/case${n})
  file(REMOVE_RECURSE ${folder})
  foreach(file IN LISTS ARGN)
    file(WRITE ${folder}/source/${file} "")
  endforeach()
  file(WRITE ${folder}/source/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(guard_case LANGUAGES NONE)\ninclude(${GUARD})\n"
       "${listing}\nquarvel_sources_listed(SUBDIRS posix)\n")
  set(generator "")
  if(GENERATOR)
    set(generator -G ${GENERATOR})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${generator} -S ${folder}/source -B ${folder}/build
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  # CMake wraps long messages at blanks.
  string(REGEX REPLACE "[ \n]+" " " flat "${err}")
  set(said "")
  if(flat MATCHES "/source/([^ ]+) is in no source list")
    set(said ${CMAKE_MATCH_1})
  endif()
  if(refused STREQUAL "" AND NOT status EQUAL 0)
    message(SEND_ERROR "${name}: the configure failed:\n${err}")
  elseif(NOT refused STREQUAL "" AND (status EQUAL 0 OR NOT said STREQUAL refused))
    message(SEND_ERROR "${name}: expected ${refused} refused; exit ${status}, refused '${said}':\n${err}")
  else()
    return()
  endif()
  math(EXPR failures "${failures} + 1")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

guard_case("a name inside another" Text.cpp [[set(sources Md5Text.cpp)]] Md5Text.cpp Text.cpp)
guard_case("a subfolder's file of the same name" Text.cpp [[set(sources posix/Text.cpp)]] Text.cpp posix/Text.cpp)
guard_case("the same name in the folder above" posix/Text.cpp [[set(sources Text.cpp)]] posix/Text.cpp)
guard_case("a name only in comments" Text.cpp [[
# Text.cpp is left out
set(sources Other.cpp) # Text.cpp]] Text.cpp Other.cpp)
guard_case("every way of listing" "" [[
set(sources A.cpp "B.cpp" "C.cpp;${CMAKE_CURRENT_SOURCE_DIR}/D.cpp")
list(APPEND sources
  posix/E.cpp) # the last]] A.cpp B.cpp C.cpp D.cpp posix/E.cpp)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${n} cases failed")
endif()
message(STATUS "source guard: ${n} cases passed")
