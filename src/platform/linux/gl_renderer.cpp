/*
 * Finds out which GL renderer the desktop offers by opening a throwaway OpenGL ES context, and
 * decides from its name whether pages can composite on a GPU. detect_gpu_compositing asks
 * gl_renderer for the name and software_renderer for the verdict; a desktop without a renderer
 * counts as having no GPU.
 */
#include "platform/linux/gl_renderer.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdlib>

#include <spdlog/spdlog.h>

namespace parlune::platform::linux_desktop {
namespace {

// Expects an initialized display. Whatever step fails, the surface and context that were made are
// destroyed again.
std::optional<std::string> renderer_on(EGLDisplay display) {
  constexpr std::array<EGLint, 5> kConfig = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                             EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_FALSE ||
      eglChooseConfig(display, kConfig.data(), &config, 1, &found) == EGL_FALSE || found == 0) {
    return std::nullopt;
  }
  // A context needs a surface to be made current; one pixel is enough, as nothing is drawn.
  constexpr std::array<EGLint, 5> kSurface = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  constexpr std::array<EGLint, 3> kContext = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, kSurface.data());
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContext.data());
  std::optional<std::string> renderer;
  if (surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context)) {
    // glGetString answers only while a context is current, and its text is copied before the
    // context goes.
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
    // Released first: EGL puts off destroying a context that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  return renderer;
}

}  // namespace

std::optional<std::string> gl_renderer() {
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) == EGL_FALSE) return std::nullopt;
  auto renderer = renderer_on(display);
  eglTerminate(display);
  return renderer;
}

bool software_renderer(std::string_view renderer) {
  // Searched for anywhere in the name, since drivers add details such as "llvmpipe (LLVM ...)";
  // case matters.
  for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.find(software) != std::string_view::npos) return true;
  }
  return false;
}

bool detect_gpu_compositing() {
  const auto renderer = gl_renderer();
  const bool on_gpu = renderer && !software_renderer(*renderer);
  spdlog::info(
      "GL renderer: {}; {}", renderer.value_or("none"),
      on_gpu ? "the pages composite on the GPU"
             : "software GL: opaque pages paint without compositing, translucent ones paint on the CPU and composite "
               "once while hidden");
  return on_gpu;
}

}  // namespace parlune::platform::linux_desktop
