# quarvel_without_false_restrict(source...)
# g++ 12 at -O3 warns that a memcpy inside std::string may overlap itself when a one-character
# literal is put before a temporary string ("f" + std::to_string(i)): libstdc++'s inlined
# operator+ seen through -Wrestrict, GCC PR 105651, a false positive. The sources named, the ones
# where it occurs, build without -Wrestrict under GCC 12 and later (no fixed release is known
# here); everything else keeps the warning.
function(quarvel_without_false_restrict)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-restrict)
  endif()
endfunction()
