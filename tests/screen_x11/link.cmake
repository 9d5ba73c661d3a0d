# Screen capture on a real X server: Xvfb with RandR monitors set by xrandr,
# the pointer moved by xdotool, pictures painted over XCB.
target_link_libraries(test_screen_x11 PRIVATE parlune_platform_linux)
set_target_properties(test_screen_x11 PROPERTIES CROSSCOMPILING_EMULATOR "${PARLUNE_HEADLESS_ENV}")
set(extra_test_labels gui)
