# Builds the pages with Vite and compiles them into the table of
# src/lib/embedded_pages.h that every program of the core links. The npm
# packages come from `npm ci` in scripts/setup.
set(PARLUNE_UI_DIR "${CMAKE_SOURCE_DIR}/ui")
set(PARLUNE_UI_DIST "${CMAKE_BINARY_DIR}/ui/dist")
find_program(NPM_EXECUTABLE npm REQUIRED)
find_program(NODE_EXECUTABLE node REQUIRED)
if(NOT EXISTS "${PARLUNE_UI_DIR}/node_modules/.package-lock.json")
  message(FATAL_ERROR "The page packages are missing: run scripts/setup (npm ci in ui/)")
endif()

file(GLOB_RECURSE parlune_ui_inputs CONFIGURE_DEPENDS
  "${PARLUNE_UI_DIR}/src/*" "${PARLUNE_UI_DIR}/build/*.ts" "${PARLUNE_UI_DIR}/brand/*")
list(APPEND parlune_ui_inputs
  "${PARLUNE_UI_DIR}/index.html" "${PARLUNE_UI_DIR}/settings.html" "${PARLUNE_UI_DIR}/practice.html"
  "${PARLUNE_UI_DIR}/vite.config.ts" "${PARLUNE_UI_DIR}/tsconfig.json" "${PARLUNE_UI_DIR}/package-lock.json")

add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/ui/dist.stamp"
  COMMAND "${NPM_EXECUTABLE}" run --silent build -- --outDir "${PARLUNE_UI_DIST}" --emptyOutDir --logLevel warn
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/ui/dist.stamp"
  WORKING_DIRECTORY "${PARLUNE_UI_DIR}"
  DEPENDS ${parlune_ui_inputs}
  COMMENT "Building the pages"
  VERBATIM)

add_executable(embed_pages "${CMAKE_SOURCE_DIR}/tools/embed_pages/embed_pages.cpp")
target_link_libraries(embed_pages PRIVATE PkgConfig::BROTLI OpenSSL::Crypto parlune_warnings)

set(parlune_pages_cpp "${CMAKE_BINARY_DIR}/generated/embedded_pages.cpp")
add_custom_command(
  OUTPUT "${parlune_pages_cpp}"
  COMMAND embed_pages "${PARLUNE_UI_DIST}" "${parlune_pages_cpp}"
  DEPENDS embed_pages "${CMAKE_BINARY_DIR}/ui/dist.stamp"
  COMMENT "Embedding the pages"
  VERBATIM)
# The table is a library of its own that every program of the core links: as a
# source of the core it would hold back all the core's compiles (and so every
# other) until the pages are built.
add_library(parlune_pages STATIC "${parlune_pages_cpp}")
target_include_directories(parlune_pages PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(parlune_pages PRIVATE parlune_warnings)
target_link_libraries(parlune_core INTERFACE parlune_pages)

if(PARLUNE_TESTING)
  enable_testing()
  add_test(NAME ui_vitest COMMAND "${NPM_EXECUTABLE}" test --silent WORKING_DIRECTORY "${PARLUNE_UI_DIR}")
  add_test(NAME ui_e2e COMMAND "${NODE_EXECUTABLE}" e2e/run.mjs "${PARLUNE_UI_DIST}" "${CMAKE_BINARY_DIR}/ui/screenshots"
    WORKING_DIRECTORY "${PARLUNE_UI_DIR}")
  add_test(NAME ui_e2e_interview_screens COMMAND "${NODE_EXECUTABLE}" e2e/interview-screens.mjs "${PARLUNE_UI_DIST}"
    "${CMAKE_BINARY_DIR}/ui/screenshots" WORKING_DIRECTORY "${PARLUNE_UI_DIR}")
  add_test(NAME ui_e2e_history_screens COMMAND "${NODE_EXECUTABLE}" e2e/history-screens.mjs "${PARLUNE_UI_DIST}"
    "${CMAKE_BINARY_DIR}/ui/screenshots" WORKING_DIRECTORY "${PARLUNE_UI_DIR}")
  set_tests_properties(ui_vitest ui_e2e ui_e2e_interview_screens ui_e2e_history_screens PROPERTIES LABELS ui)
  set_tests_properties(ui_vitest PROPERTIES COST 35)  # seconds; ctest starts the longest tests first
endif()
