# The real latency report program, run as a process beside Debian's sqlite3.
parlune_link_after(bench_tamsel tamsel)
target_compile_definitions(bench_tamsel PRIVATE PARLUNE_TAMSEL="$<TARGET_FILE:tamsel>")
