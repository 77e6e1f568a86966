# Warnings for our own targets; ZC_WERROR (set by CI) turns them into errors.
function(zc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(ZC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
