// The three downloadable Whisper model files: where they are published, at
// which pinned revision, and the size and SHA-256 digest every copy must have.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "preferences/app_preferences_record.h"

namespace parlune::local_stt {

using preferences::LocalWhisperModel;

struct ModelFile {
  std::string file_name;  // e.g. "ggml-base-q5_1.bin"
  std::uint32_t size_bytes = 0;
  std::string sha256;  // 64 lowercase hexadecimal characters
};

struct ModelCatalog {
  std::string origin;              // scheme and host of the publisher
  std::string owner;               // of the repository "whisper.cpp"
  std::string revision;            // 40-character commit id
  std::array<ModelFile, 3> files;  // tiny, base, small
#ifdef PARLUNE_TESTING
  std::string trusted_ca_pem{};  // for a loopback https publisher
#endif

  const ModelFile& file(LocalWhisperModel model) const { return files[static_cast<std::size_t>(model)]; }
  // <origin>/<owner>/whisper.cpp/resolve/<revision>/<file name>
  std::string download_url(LocalWhisperModel model) const;
};

inline constexpr std::array<LocalWhisperModel, 3> kLocalWhisperModels = {
    LocalWhisperModel::tiny, LocalWhisperModel::base, LocalWhisperModel::small};

// The catalog built into the program.
std::shared_ptr<const ModelCatalog> model_catalog();

#ifdef PARLUNE_TESTING
// Replaces the built-in catalog while it lives.
class ScopedModelCatalog {
 public:
  explicit ScopedModelCatalog(ModelCatalog catalog);
  ~ScopedModelCatalog();
  ScopedModelCatalog(const ScopedModelCatalog&) = delete;
  ScopedModelCatalog& operator=(const ScopedModelCatalog&) = delete;
};
#endif

}  // namespace parlune::local_stt
