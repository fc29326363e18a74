# A compiler cache when one is installed. The base directory makes hits
# independent of where the tree is checked out, so clones and the sanitized
# tree share what an earlier build compiled.
find_program(ZANDREL_CCACHE ccache)
if(ZANDREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${ZANDREL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
