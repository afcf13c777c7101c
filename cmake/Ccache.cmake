find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Files compiled with a precompiled header are cached only when ccache may take the header's
  # defines and fresh time stamps as they are.
  set(VELMORA_CCACHE env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMORA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMORA_CCACHE})
endif()
