# Real GTK windows and WebKit pages, the screen read and keys sent through X;
# run under tests/headless-env --wm by scripts/bench.
target_link_libraries(bench_overlay_first_show PRIVATE parlune_platform_linux PkgConfig::X11)
target_include_directories(bench_overlay_first_show PRIVATE "${PROJECT_SOURCE_DIR}/tests")
