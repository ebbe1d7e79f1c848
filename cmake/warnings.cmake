# Warnings for our own targets; -Werror when TAROT_WERROR is on (CI).
function(tarot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TAROT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
