/*
 * Compares a model file with its catalog entry, cheapest check first, so that a missing or cut-off
 * file is refused without hashing it.
 */
#include "local_stt/model_verification.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/sha256.h"
#include "local_stt/local_model_texts.h"

namespace parlune::local_stt {

namespace {

constexpr std::size_t kReadBytes = 65'536;

}  // namespace

Result<void, ai::ProviderError> verify_model_file(const std::filesystem::path& path, LocalWhisperModel model) {
  const ModelFile expected = model_catalog()->file(model);
  std::ifstream file(path, std::ios::binary);
  std::error_code error;
  // On some platforms a directory opens as a stream, so it is ruled out by name.
  if (!file.is_open() || std::filesystem::is_directory(path, error)) {
    return unexpected(ai::ProviderError::bad_response(texts::kModelMissing));
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error) return unexpected(ai::ProviderError::bad_response(error.message()));
  if (size != expected.size_bytes) return unexpected(ai::ProviderError::bad_response(texts::kModelIncomplete));

  base::Sha256 digest;
  std::vector<char> buffer(kReadBytes);
  // The last read comes up short and ends the loop, so gcount() tells how much to hash: 150,000
  // bytes arrive as 65,536, 65,536 and 18,928.
  while (file) {
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(file.gcount())));
  }
  // Ending without end-of-file means a read failed.
  if (!file.eof()) return unexpected(ai::ProviderError::bad_response(std::strerror(errno)));
  if (digest.hex_digest() != expected.sha256) {
    return unexpected(ai::ProviderError::bad_response(texts::kChecksumMismatch));
  }
  return {};
}

}  // namespace parlune::local_stt
