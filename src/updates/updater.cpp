/*
 * Turns two JSON documents into checked values: the application configuration into an Updater, and
 * the site's manifest into a Release that keeps a shared pointer to that Updater. Both readers
 * look keys up through the same two helpers, which answer a missing key or a wrong type with an
 * empty result instead of throwing. Each reader returns the reason at its first failed check, so
 * no half-filled value reaches a caller.
 */
#include "updates/updater.h"

#include "lib/update_origin.h"
#include "updates/semver.h"

namespace parlune::updates {
namespace {

// The site's platform entries, in the order they are looked for.
constexpr const char* kPlatforms[] = {"windows-x86_64-nsis", "windows-x86_64"};

// The pointer refers into the given object and lasts only as long as it does. A key holding JSON
// null still gives a non-null pointer, so callers test the type themselves.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> string_at(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

std::string manifest_url(std::string_view origin) {
  return std::string(origin) + std::string(lib::kUpdateManifestPath);
}

std::string expected_installer_url(std::string_view origin, std::string_view version) {
  return std::string(origin) + "/downloads/" + std::string(version) + "/Parlune_" + std::string(version) +
         "_x64-setup.exe";
}

Result<Updater, std::string> build_updater(std::string_view config_document, std::optional<std::string> origin) {
  if (!origin) return unexpected(std::string("no update site is configured"));
  // A document that does not parse is no object, so it ends at "no updater settings" below.
  const auto config = nlohmann::json::parse(config_document, nullptr, false);
  const auto* plugins = member(config, "plugins");
  const auto* updater_section = plugins ? member(*plugins, "updater") : nullptr;
  if (updater_section == nullptr) return unexpected(std::string("no updater settings"));
  Updater updater;
  updater.origin = std::move(*origin);
  auto version = string_at(config, "version");
  auto pubkey = string_at(*updater_section, "pubkey");
  const auto* signed_version = member(*updater_section, "requireSignedVersion");
  const auto* windows = member(*updater_section, "windows");
  auto install_mode = windows ? string_at(*windows, "installMode") : std::nullopt;
  // signed_version is tested as a pointer and then for its type, so a configured false is accepted
  // and only an absent or non-boolean value fails.
  if (!version || !parse_semver(*version) || !pubkey || !signed_version || !signed_version->is_boolean() ||
      !install_mode) {
    return unexpected(std::string("updater settings are incomplete"));
  }
  // The configured key is a whole key file wrapped in Base64, hence two steps: unwrap it, then
  // read the key from its text.
  const auto key_file = minisign::decode_base64(*pubkey);
  if (!key_file) return unexpected(std::string("updater key is not Base64"));
  auto key = minisign::read_public_key(*key_file);
  if (!key) return unexpected("updater key unreadable: " + key.error().reason);
  updater.current_version = std::move(*version);
  updater.key = *key;
  updater.require_signed_version = signed_version->get<bool>();
  updater.install_mode = std::move(*install_mode);
  return updater;
}

Result<std::optional<Release>, std::string> read_release(const nlohmann::json& manifest,
                                                         std::shared_ptr<const Updater> updater) {
  if (!manifest.is_object()) return unexpected(std::string("manifest is not an object"));
  const auto version_text = string_at(manifest, "version");
  if (!version_text) return unexpected(std::string("manifest has no version"));
  const auto version = parse_semver(*version_text);
  if (!version) return unexpected(std::string("manifest version is not a semantic version"));
  const auto current = parse_semver(updater->current_version);
  if (!current) return unexpected(std::string("running version is not a semantic version"));
  // An equal or older version is a success without a release: running 1.4.0, a manifest with 1.4.0
  // or 1.3.9 ends here, before its url and signature are looked at.
  if (precedence(*version, *current) != std::strong_ordering::greater) return std::optional<Release>{};

  // Without a "platforms" key the url and signature are read from the manifest's top level.
  const nlohmann::json* entry = &manifest;
  if (const auto* platforms = member(manifest, "platforms")) {
    if (!platforms->is_object()) return unexpected(std::string("platforms is not an object"));
    entry = nullptr;
    for (const char* target : kPlatforms) {
      // The first key present wins, even if its entry turns out incomplete; the second is not
      // tried after that.
      if ((entry = member(*platforms, target))) break;
    }
    if (entry == nullptr) return unexpected(std::string("no entry for this platform"));
  }
  auto url = string_at(*entry, "url");
  auto signature = string_at(*entry, "signature");
  if (!url || !signature) return unexpected(std::string("release has no url or signature"));
  std::string notes;
  // Absent and null notes both become empty text; another non-string type rejects the manifest.
  if (const auto* value = member(manifest, "notes"); value && !value->is_null()) {
    if (!value->is_string()) return unexpected(std::string("notes are not text"));
    notes = value->get<std::string>();
  }
  return std::optional<Release>(
      Release{*version_text, std::move(notes), std::move(*url), std::move(*signature), manifest, std::move(updater)});
}

}  // namespace parlune::updates
