# The real PulseAudio layer, against the server of the headless desktop. The
# tests are labelled gui with the other tests that need that desktop, so the
# sanitizer run leaves them out and the full run runs them once.
target_link_libraries(test_audio_env PRIVATE parlune_platform_linux)
set_target_properties(test_audio_env PROPERTIES CROSSCOMPILING_EMULATOR "${PARLUNE_HEADLESS_ENV}")
set(extra_test_labels gui)
