find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Files compiled with a precompiled header are cached only when ccache may take the header's
  # defines as they are. Include files changed while they were compiled are never cached (no
  # include_file_mtime sloppiness: with it, a header edited during a build gave stale objects).
  set(VELMORA_CCACHE env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMORA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMORA_CCACHE})
endif()
