# The read-only second process that the database tests start.
add_executable(db_read_only_reader "${dir}/read_only_reader.cpp")
target_link_libraries(db_read_only_reader PRIVATE parlune_core parlune_warnings)
parlune_link_after(test_db db_read_only_reader)
target_compile_definitions(test_db PRIVATE PARLUNE_DB_READER="$<TARGET_FILE:db_read_only_reader>")
