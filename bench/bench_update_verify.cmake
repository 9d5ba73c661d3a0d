# Bare libsodium and OpenSSL hashes, which the verification is compared with.
target_link_libraries(bench_update_verify PRIVATE PkgConfig::SODIUM OpenSSL::Crypto)
