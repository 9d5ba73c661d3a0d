/*
 * Turns two environment variables into an optional replacement for the built-in model catalog. The
 * work is done on a local copy: one variable replaces its origin, the other names a JSON file
 * whose entries overwrite sizes and digests. The first bad value ends the run through these
 * functions with an error text, and the half-changed copy is dropped.
 */
#include "model_source.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "json/strict.h"

namespace parlune::host {
namespace {

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The length test also rejects empty text, which the character search alone would accept.
bool is_digest(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Result<void, std::string> apply_catalog_file(local_stt::ModelCatalog& catalog, const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return unexpected("PARLUNE_TEST_MODEL_CATALOG: cannot read " + std::string(path));
  const std::string text(std::istreambuf_iterator<char>(file), {});
  const auto document = json::parse_strict(text);
  if (!document || !document->is_object())
    return unexpected(std::string("PARLUNE_TEST_MODEL_CATALOG: expected an object"));
  for (const auto model : local_stt::kLocalWhisperModels) {
    // The names must stay in the order of the enum's values, since the same index picks the slot
    // in catalog.files.
    const char* name = std::array{"tiny", "base", "small"}[static_cast<std::size_t>(model)];
    const auto entry = document->find(name);
    // A model the file leaves out keeps its built-in size and digest.
    if (entry == document->end()) continue;
    // An entry that is no object, such as "tiny": 5, yields end() for both lookups and so fails
    // the check below.
    const auto size = entry->is_object() ? entry->find("size") : entry->end();
    const auto digest = entry->is_object() ? entry->find("sha256") : entry->end();
    // The bound keeps the 32-bit read below from wrapping: 4294967296 is refused instead of
    // becoming 0.
    if (size == entry->end() || !size->is_number_unsigned() || size->get<std::uint64_t>() > UINT32_MAX ||
        digest == entry->end() || !digest->is_string() || !is_digest(digest->get<std::string>())) {
      return unexpected("PARLUNE_TEST_MODEL_CATALOG: " + std::string(name) +
                        " needs a size (bytes) and a sha256 (64 lowercase hex digits)");
    }
    auto& entry_file = catalog.files[static_cast<std::size_t>(model)];
    entry_file.size_bytes = size->get<std::uint32_t>();
    entry_file.sha256 = digest->get<std::string>();
  }
  return {};
}

}  // namespace

Result<std::optional<local_stt::ModelCatalog>, std::string> model_catalog_from_environment() {
  const char* host = variable("PARLUNE_TEST_MODEL_HOST");
  const char* catalog_file = variable("PARLUNE_TEST_MODEL_CATALOG");
  // Success with an empty optional means that nothing was asked for, which callers must tell apart
  // from an error.
  if (host == nullptr && catalog_file == nullptr) return std::optional<local_stt::ModelCatalog>();
  auto catalog = *local_stt::model_catalog();
  if (host != nullptr) {
    catalog.origin = host;
    while (catalog.origin.ends_with('/')) catalog.origin.pop_back();
  }
  if (catalog_file != nullptr) {
    if (auto applied = apply_catalog_file(catalog, catalog_file); !applied) return unexpected(applied.error());
  }
  return std::optional<local_stt::ModelCatalog>(std::move(catalog));
}

}  // namespace parlune::host
