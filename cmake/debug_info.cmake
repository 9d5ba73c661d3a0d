# Full debug info is a third of a core file's compile time (the templates'
# types are described in every object). Line tables alone still give sanitizer
# reports and backtraces their files and lines, which is all a test run needs.
option(PARLUNE_LINE_TABLES_ONLY "Debug info of line tables only (-g1)" OFF)
if(PARLUNE_LINE_TABLES_ONLY)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# Every test program links the whole core, so full debug info made each one
# about 250 MB; compressed at link time they take a fraction of the disk and
# debuggers read them as they are.
add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:LINKER:--compress-debug-sections=zlib>)

# Linking a test program with debug info (and sanitizers) takes gigabytes;
# as many links at once as cores ran a 24 GB machine out of memory. Links
# share a pool sized by memory, compiles keep every core.
cmake_host_system_information(RESULT parlune_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR parlune_link_jobs "${parlune_memory_mib} / 4096")
if(parlune_link_jobs LESS 1)
  set(parlune_link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS parlune_link=${parlune_link_jobs})
set(CMAKE_JOB_POOL_LINK parlune_link)
