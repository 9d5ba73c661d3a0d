// The user-facing texts of the screen capture, as the core sends them.
#pragma once

namespace parlune::vision::texts {

inline constexpr const char* kImageTooLarge = "Gambar melebihi batas ukuran layanan.";

}  // namespace parlune::vision::texts
