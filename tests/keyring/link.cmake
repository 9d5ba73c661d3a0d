# The Secret Service layer and the key commands against the keyring of the
# headless desktop (a private D-Bus session with gnome-keyring, unlocked).
target_link_libraries(test_keyring PRIVATE parlune_platform_linux)
set_target_properties(test_keyring PROPERTIES CROSSCOMPILING_EMULATOR "${PARLUNE_HEADLESS_ENV}")
set(extra_test_labels gui)
