// The GL renderer this desktop gives the pages' compositor. On a desktop with
// software GL only (llvmpipe, softpipe) or none, WebKit's accelerated
// compositing compiles its shaders on the CPU when a page first paints: more
// than a second for the overlay on its first show. With a GPU driver the
// pages keep the compositor as WebKit sets it up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parlune::platform::linux_desktop {

// GL_RENDERER of an OpenGL ES context on the default EGL display; none when
// the desktop has no GL.
std::optional<std::string> gl_renderer();

// True for Mesa's software rasterizers.
bool software_renderer(std::string_view renderer);

// Whether pages should paint through the GPU compositor here, logged with the
// renderer found. Asked once, at the start.
bool detect_gpu_compositing();

}  // namespace parlune::platform::linux_desktop
