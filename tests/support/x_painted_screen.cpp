#include "support/x_painted_screen.h"

#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

namespace parlune::test {

struct PaintedScreen::Window {
  xcb_connection_t* c = nullptr;
  ~Window() {
    if (c) xcb_disconnect(c);
  }
};

PaintedScreen::PaintedScreen(const platform::RgbaImage& picture) : window_(std::make_unique<Window>()) {
  auto* c = window_->c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {1};  // override-redirect: no window manager moves it
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, static_cast<std::uint16_t>(picture.width),
                    static_cast<std::uint16_t>(picture.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, window);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  // The server's order (little-endian BGRX on Xvfb), one row at a time to stay within the request limit.
  std::vector<std::uint8_t> row(std::size_t{picture.width} * 4);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const auto* in = &picture.pixels[std::size_t{y} * picture.width * 4];
    for (std::size_t x = 0; x < picture.width; ++x) {
      row[x * 4] = in[x * 4 + 2];
      row[x * 4 + 1] = in[x * 4 + 1];
      row[x * 4 + 2] = in[x * 4];
      row[x * 4 + 3] = 0;  // what Xvfb keeps in the padding byte
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(picture.width), 1, 0,
                  static_cast<std::int16_t>(y), 0, screen->root_depth, static_cast<std::uint32_t>(row.size()),
                  row.data());
  }
  // A round trip: everything above is drawn before anyone captures.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

PaintedScreen::~PaintedScreen() = default;

}  // namespace parlune::test
