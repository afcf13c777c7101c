# Applied per target so third-party code keeps its own flags.
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                           -Wformat=2)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
                           # Protocol texts are fixed-width and NUL-padded, not terminated.
                           -Wno-stringop-truncation
                           # GCC 12 reports false overflows inside libstdc++ at -O2.
                           -Wno-stringop-overflow)
  endif()
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
