# Warnings for our own targets; -Werror when TAROT_WERROR is on (CI).
function(tarot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 at -O3 warns of overlapping copies inside std::string's own concatenation (its bug 105651)
  # wherever strings are joined: the warning names no fault of ours and buried the real ones.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TAROT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
