# The reviewed prompt texts are read from the source tree at run time (__FILE__
# is relative under the shared compiler cache).
target_compile_definitions(test_ai PRIVATE PARLUNE_PROMPT_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/ai/prompt/golden")
