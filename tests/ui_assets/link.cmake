target_link_libraries(test_ui_assets PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)
target_compile_definitions(test_ui_assets PRIVATE PARLUNE_UI_DIST="${PARLUNE_UI_DIST}")
