# The Linux window framework with real GTK windows and WebKit pages under the
# headless desktop with a window manager and a compositor.
target_link_libraries(test_desktop_gui PRIVATE parlune_platform_linux)
target_compile_definitions(test_desktop_gui PRIVATE PARLUNE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(test_desktop_gui PROPERTIES CROSSCOMPILING_EMULATOR "${PARLUNE_HEADLESS_ENV};--wm")
set(extra_test_labels gui)
# A small GTK drag source that the file-drop test drags from.
add_executable(parlune_drag_source "${CMAKE_CURRENT_LIST_DIR}/drag_source.cpp")
target_link_libraries(parlune_drag_source PRIVATE PkgConfig::GTK3 parlune_warnings)
parlune_link_after(test_desktop_gui parlune_drag_source)
target_compile_definitions(test_desktop_gui PRIVATE PARLUNE_DRAG_SOURCE_BINARY="$<TARGET_FILE:parlune_drag_source>")
