target_link_libraries(test_lib PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)
target_compile_definitions(test_lib PRIVATE PARLUNE_UI_DIST="${PARLUNE_UI_DIST}" PARLUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
