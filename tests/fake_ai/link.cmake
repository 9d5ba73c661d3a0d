# The fake AI server program, started as outside tests start it.
parlune_link_after(test_fake_ai parlune_fake_ai)
target_compile_definitions(test_fake_ai PRIVATE PARLUNE_FAKE_AI_BINARY="$<TARGET_FILE:parlune_fake_ai>")
