# The console tools' run functions; their real programs against committed goldens.
include("${CMAKE_CURRENT_SOURCE_DIR}/console/goldens.cmake")
target_compile_definitions(test_console PRIVATE PARLUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PARLUNE_VERSION="${PROJECT_VERSION}")
