// The updater: what the application configuration says of updates (the
// verification key, whether the signature must name the version, the install
// mode), the addresses under the update site's origin, and the reading of the
// site's release manifest into the release it offers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "updates/minisign.h"

namespace parlune::updates {

struct Updater {
  std::string current_version;
  std::string origin;  // "https://host[:port]"
  minisign::PublicKey key;
  bool require_signed_version = true;
  std::string install_mode;  // "passive"
};

// A release newer than the running program, as the manifest describes it.
struct Release {
  std::string version;
  std::string notes;
  std::string url;
  std::string signature;  // Base64 of a minisign signature file
  nlohmann::json manifest;
  std::shared_ptr<const Updater> updater;
};

// The manifest address under an origin.
std::string manifest_url(std::string_view origin);
// The one installer address a release may name.
std::string expected_installer_url(std::string_view origin, std::string_view version);

// Reads the configuration document; any missing or unreadable value fails.
Result<Updater, std::string> build_updater(std::string_view config_document, std::optional<std::string> origin);

// The release the manifest offers, nothing when it is not newer than the
// running version, or the reason the manifest cannot be read.
Result<std::optional<Release>, std::string> read_release(const nlohmann::json& manifest,
                                                         std::shared_ptr<const Updater> updater);

}  // namespace parlune::updates
