# Real GTK windows and WebKit pages; run under tests/headless-env --wm by scripts/bench.
target_link_libraries(bench_start_paint PRIVATE parlune_platform_linux)
target_include_directories(bench_start_paint PRIVATE "${PROJECT_SOURCE_DIR}/tests")
