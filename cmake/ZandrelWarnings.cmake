# Warnings for our own targets only; third-party headers come in as system headers.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wshadow=local ZANDREL_HAS_WSHADOW_LOCAL)
function(zandrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Werror=unused-result)
  if(ZANDREL_HAS_WSHADOW_LOCAL)
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
endfunction()
