# The desktop program it measures, and the bare WebKitGTK windows it compares with.
target_link_libraries(bench_idle_memory PRIVATE parlune_platform_linux PkgConfig::WEBKIT PkgConfig::GTK3)
target_include_directories(bench_idle_memory PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_idle_memory PRIVATE "PARLUNE_DESKTOP_PROGRAM=\"$<TARGET_FILE:mirtoai_desktop>\"")
parlune_link_after(bench_idle_memory mirtoai_desktop)
