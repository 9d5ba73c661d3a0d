# The real X screen (run inside tests/headless-env --screen 3840x2160), and the
# codecs alone as the floor.
target_link_libraries(bench_screen_capture PRIVATE parlune_platform_linux PkgConfig::XCB PkgConfig::PNG PkgConfig::JPEG)
