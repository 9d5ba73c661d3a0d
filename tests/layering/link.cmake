# The include-rule check: its library is tested here on a fixture tree, and the
# program runs over the real source tree as a test of its own.
add_library(parlune_include_rules STATIC "${CMAKE_CURRENT_SOURCE_DIR}/layering/include_rules.cpp")
target_include_directories(parlune_include_rules PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(parlune_include_rules PRIVATE parlune_warnings)
target_link_libraries(test_layering PRIVATE parlune_include_rules)
target_compile_definitions(test_layering PRIVATE PARLUNE_LAYERING_FIXTURE="${CMAKE_CURRENT_SOURCE_DIR}/layering/fixture")

add_executable(check_includes "${CMAKE_CURRENT_SOURCE_DIR}/layering/check_includes.cpp")
target_link_libraries(check_includes PRIVATE parlune_include_rules parlune_warnings)
add_test(NAME Layering.SourceTreeKeepsItsIncludeRules
         COMMAND check_includes "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/src/LAYERS")
set_tests_properties(Layering.SourceTreeKeepsItsIncludeRules PROPERTIES LABELS "layering")
target_compile_definitions(test_layering PRIVATE PARLUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
