# The desktop program it measures, and the bare WebKitGTK windows it compares with.
target_link_libraries(bench_idle_memory PRIVATE PkgConfig::WEBKIT PkgConfig::GTK3)
target_compile_definitions(bench_idle_memory PRIVATE "PARLUNE_DESKTOP_PROGRAM=\"$<TARGET_FILE:mirtoai_desktop>\"")
parlune_link_after(bench_idle_memory mirtoai_desktop)
