// A patch in the middle of the X screen, read on a connection of the
// measuring thread's own: the settings window (1200x780, or the bare one's
// 1100x760, on 1920x1080) covers it wherever the window manager places it.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

// Last: Xlib's macros (Status, True) would rename the program's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace parlune::bench {

using Pixels = std::vector<unsigned long>;

class ScreenPatch {
 public:
  ScreenPatch() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
  }
  ~ScreenPatch() { XCloseDisplay(display_); }
  ScreenPatch(const ScreenPatch&) = delete;
  ScreenPatch& operator=(const ScreenPatch&) = delete;

  Display* display() const { return display_; }

  Pixels read() {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), kLeft, kTop, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Pixels pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
  }

  // Milliseconds from `act` to the patch holding (or, unless `holding`, no
  // longer holding) `pixels`; throws after 20 s.
  double time_until(const Pixels& pixels, bool holding, const std::function<void()>& act) {
    const auto start = std::chrono::steady_clock::now();
    act();
    while ((read() == pixels) != holding) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
        throw std::runtime_error(holding ? "the patch never came back" : "the patch never changed");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  static constexpr int kLeft = 900;
  static constexpr int kTop = 500;
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 40;
  Display* display_;
};

}  // namespace parlune::bench
