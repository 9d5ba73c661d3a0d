# The real desktop program under the headless desktop with a window manager
# and a compositor; the sanitizer run leaves these out. The tests find the
# program's controls through the accessibility tree (AT-SPI).
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
target_sources(test_desktop_e2e PRIVATE "${dir}/desktop_process.cpp" "${dir}/accessible_tree.cpp")
target_link_libraries(test_desktop_e2e PRIVATE PkgConfig::ATSPI)
parlune_link_after(test_desktop_e2e mirtoai_desktop)
target_compile_definitions(test_desktop_e2e PRIVATE PARLUNE_DESKTOP_BINARY="$<TARGET_FILE:mirtoai_desktop>"
  PARLUNE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(test_desktop_e2e PROPERTIES CROSSCOMPILING_EMULATOR "${PARLUNE_HEADLESS_ENV};--wm")
set(extra_test_labels e2e)
