// Which GL renderers count as software: those keep the pages off the GPU compositor.
#include "platform/linux/gl_renderer.h"

#include <gtest/gtest.h>

namespace parlune::platform::linux_desktop {
namespace {

TEST(GlRenderer, MesasSoftwareRasterizersAreSoftware) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"virgl (NVIDIA GeForce RTX 3060)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(software_renderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
