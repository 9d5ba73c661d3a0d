# The Linux platform layer where it needs no desktop: the link launcher with a
# stand-in xdg-open, and the credential store with no Secret Service at all.
target_link_libraries(test_platform_linux PRIVATE parlune_platform_linux)
