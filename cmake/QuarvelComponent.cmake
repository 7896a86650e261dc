# quarvel_component(NAME [DEPS dep...] [PRIVATE_DEPS dep...])
# One static library per src/ folder, built from every .cpp in it (the platform folder adds the
# sources of the running system's implementation). Aliased as Quarvel::NAME.
function(quarvel_component name)
  cmake_parse_arguments(arg "" "" "DEPS;PRIVATE_DEPS;EXTRA_GLOBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(g IN LISTS arg_EXTRA_GLOBS)
    file(GLOB extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(APPEND sources ${extra})
  endforeach()
  if(sources)
    add_library(quarvel_${name} STATIC ${sources})
    target_include_directories(quarvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include
                                                      ${PROJECT_BINARY_DIR}/include)
    target_link_libraries(quarvel_${name} PUBLIC ${arg_DEPS} PRIVATE ${arg_PRIVATE_DEPS})
  else()
    # Header-only until its first source lands.
    add_library(quarvel_${name} INTERFACE)
    target_include_directories(quarvel_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include
                                                         ${PROJECT_BINARY_DIR}/include)
    target_link_libraries(quarvel_${name} INTERFACE ${arg_DEPS} ${arg_PRIVATE_DEPS})
  endif()
  add_library(Quarvel::${name} ALIAS quarvel_${name})
endfunction()
