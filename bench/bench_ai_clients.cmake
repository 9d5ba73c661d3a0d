# The bare libcurl request the chat client is compared with.
target_link_libraries(bench_ai_clients PRIVATE CURL::libcurl)
