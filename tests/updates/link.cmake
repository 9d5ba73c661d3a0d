# The committed release key is read from the source tree.
target_compile_definitions(test_updates PRIVATE PARLUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
