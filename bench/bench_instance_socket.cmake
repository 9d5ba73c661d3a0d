# The real instance socket on GLib's loop and the session bus (run inside
# tests/headless-env for a private bus).
target_link_libraries(bench_instance_socket PRIVATE parlune_platform_linux)
