# quarvel_without_false_restrict(source...)
# g++ 12 at -O3 warns that a memcpy inside std::string may overlap itself where libstdc++'s
# inlined string code copies a one-character literal: assigned to a string (GCC PR 105329) or put
# before a temporary one, "f" + std::to_string(i) (GCC PR 105651). Both are false positives, and
# where they show depends on what the optimiser inlines, so a change elsewhere can bring one to
# another file. The sources named, the ones where they occur, build without -Wrestrict under
# GCC 12 and later (no fixed release is known here); everything else keeps the warning.
function(quarvel_without_false_restrict)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-restrict)
  endif()
endfunction()
