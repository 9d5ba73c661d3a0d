# The source-link table is checked against Node's WHATWG URL reader too.
target_compile_definitions(test_research PRIVATE PARLUNE_SOURCE_LINKS="${CMAKE_CURRENT_SOURCE_DIR}/research/source_links.json")
add_test(NAME ResearchSourceLinks.NodeReadsThemAlike
         COMMAND node "${CMAKE_CURRENT_SOURCE_DIR}/research/check_source_links.mjs"
                 "${CMAKE_CURRENT_SOURCE_DIR}/research/source_links.json")
set_tests_properties(ResearchSourceLinks.NodeReadsThemAlike PROPERTIES LABELS research)
