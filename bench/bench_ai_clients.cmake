# The bare libcurl request the chat client is compared with, and the
# desktop's Secret Service for the key-read cases.
target_link_libraries(bench_ai_clients PRIVATE CURL::libcurl parlune_platform_linux)
