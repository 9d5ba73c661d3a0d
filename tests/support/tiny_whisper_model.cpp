/*
 * Reads the generated model from the path the build defines and describes those same bytes in a
 * catalog, so that size and digest match the file.
 */
#include "support/tiny_whisper_model.h"

#include <fstream>
#include <iterator>

#include "base/sha256.h"

namespace parlune::test {

const std::filesystem::path& tiny_whisper_model_file() {
  static const std::filesystem::path path = PARLUNE_TINY_WHISPER_MODEL;
  return path;
}

std::string tiny_whisper_model_bytes() {
  std::ifstream file(tiny_whisper_model_file(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

local_stt::ModelCatalog tiny_model_catalog(std::string origin) {
  // A copy of its own, so the edits below stay with this caller.
  local_stt::ModelCatalog catalog = *local_stt::model_catalog();
  const std::string bytes = tiny_whisper_model_bytes();
  base::Sha256 digest;
  digest.update(bytes);
  // Relies on the tiny model being the catalog's first entry.
  auto& tiny = catalog.files[0];
  tiny.size_bytes = static_cast<std::uint32_t>(bytes.size());
  tiny.sha256 = digest.hex_digest();
  catalog.origin = std::move(origin);
  return catalog;
}

}  // namespace parlune::test
