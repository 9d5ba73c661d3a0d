# Build folders and git worktrees of one machine share compiled objects through
# ccache when it is installed. Paths are hashed relative to the source folder so
# that two checkouts of the same commit hit the same entries.
find_program(PARLUNE_CCACHE ccache)
if(PARLUNE_CCACHE)
  set(launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=30G "${PARLUNE_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
