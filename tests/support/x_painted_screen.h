// A borderless window over the X screen showing exactly the picture given,
// painted over XCB, for tests and benchmarks that capture the real screen.
#pragma once

#include <memory>

#include "platform/screen_capture.h"

namespace parlune::test {

class PaintedScreen {
 public:
  // Shown and drawn when the constructor returns.
  explicit PaintedScreen(const platform::RgbaImage& picture);
  ~PaintedScreen();
  PaintedScreen(const PaintedScreen&) = delete;
  PaintedScreen& operator=(const PaintedScreen&) = delete;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace parlune::test
