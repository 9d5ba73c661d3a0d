# The Linux platform layer where it needs no desktop: the link launcher with a
# stand-in xdg-open, the credential store with no Secret Service at all, and
# the instance socket on a bare GLib loop, and which GL renderers are software.
target_link_libraries(test_platform_linux PRIVATE parlune_platform_linux)
