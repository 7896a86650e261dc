# quarvel_component(NAME SOURCES src... [DEPS dep...] [PRIVATE_DEPS dep...])
# One static library per src/ folder, built from the sources listed. Aliased as Quarvel::NAME.
function(quarvel_component name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(quarvel_${name} STATIC ${arg_SOURCES})
  target_include_directories(quarvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include
                                                    ${PROJECT_BINARY_DIR}/include)
  target_link_libraries(quarvel_${name} PUBLIC ${arg_DEPS} PRIVATE ${arg_PRIVATE_DEPS})
  add_library(Quarvel::${name} ALIAS quarvel_${name})
  quarvel_sources_listed()
endfunction()

# quarvel_sources_listed([SUBDIRS dir...])
# Source lists are written out; this stops the configure step when a .cpp of the folder (or of
# the subfolders named) is missing from the folder's CMakeLists.txt, which would otherwise leave
# it out of the build without a word. A source counts as listed only when a word of the file
# outside its comments is its whole path from the folder (Text.cpp, posix/Text.cpp), optionally
# after ${CMAKE_CURRENT_SOURCE_DIR}/: Md5Text.cpp does not list Text.cpp, nor posix/Text.cpp list
# Text.cpp.
function(quarvel_sources_listed)
  cmake_parse_arguments(arg "" "" "SUBDIRS" ${ARGN})
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt lines)
  set(listed "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    # Words end at blanks, parentheses, quotes and list separators.
    string(REGEX MATCHALL "[^ \t()\"]+" words "${line}")
    foreach(word IN LISTS words)
      string(REPLACE "\${CMAKE_CURRENT_SOURCE_DIR}/" "" word "${word}")
      list(APPEND listed "${word}")
    endforeach()
  endforeach()
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS arg_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  endforeach()
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${patterns})
  foreach(file IN LISTS present)
    list(FIND listed "${file}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file} is in no source list of ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()
