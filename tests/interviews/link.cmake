# The web-link table is checked against Node's WHATWG URL reader too.
target_compile_definitions(test_interviews PRIVATE PARLUNE_WEB_LINKS="${CMAKE_CURRENT_SOURCE_DIR}/interviews/web_links.json")
add_test(NAME Interviews.WebLinkTableAgreesWithNode
         COMMAND node "${CMAKE_CURRENT_SOURCE_DIR}/interviews/check_web_links.mjs"
                 "${CMAKE_CURRENT_SOURCE_DIR}/interviews/web_links.json")
set_tests_properties(Interviews.WebLinkTableAgreesWithNode PROPERTIES LABELS "interviews")
