# lld links a test program in about a third of the time GNU ld takes, and
# every test program links the whole core; GNU ld stays where lld is missing.
find_program(PARLUNE_LLD ld.lld)
if(PARLUNE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# A program that starts another of ours is linked after it, so building the one
# builds the other. add_dependencies would hold back its compiles until the
# other program is linked (a test's sources behind the whole core); a link
# dependency lets them compile at once.
function(parlune_link_after target program)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${program}>")
endfunction()
