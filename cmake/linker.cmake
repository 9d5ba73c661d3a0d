# lld links a test program in about a third of the time GNU ld takes, and
# every test program links the whole core; GNU ld stays where lld is missing.
find_program(PARLUNE_LLD ld.lld)
if(PARLUNE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
