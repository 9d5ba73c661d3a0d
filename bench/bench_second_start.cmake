# The desktop program it starts twice, and the bare GtkApplication it compares
# with; the screen read through Xlib.
target_link_libraries(bench_second_start PRIVATE parlune_platform_linux PkgConfig::X11)
target_include_directories(bench_second_start PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_second_start PRIVATE "PARLUNE_DESKTOP_PROGRAM=\"$<TARGET_FILE:mirtoai_desktop>\"")
parlune_link_after(bench_second_start mirtoai_desktop)
