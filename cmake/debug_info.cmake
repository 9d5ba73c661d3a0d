# Every test program links the whole core, so full debug info made each one
# about 250 MB; compressed at link time they take a fraction of the disk and
# debuggers read them as they are.
add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:LINKER:--compress-debug-sections=zlib>)
