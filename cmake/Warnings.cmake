# One place for the warning set, applied per target so third-party code is untouched.
function(vork_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
  if(VORK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
