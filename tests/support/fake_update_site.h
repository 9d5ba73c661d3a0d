// A loopback HTTPS update site speaking the real format: the release manifest
// at /updates/latest.json and the setup programs under /downloads/<v>/. Each
// path has a standing answer the test sets (any status, a redirect, a lying
// Content-Length, a body trickled in pieces or held open); every request is
// recorded.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/http_peer.h"
#include "support/release_signing.h"

namespace parlune::test {

inline constexpr std::string_view kManifestPath = "/updates/latest.json";

struct SiteAnswer {
  int status = 200;
  std::string body{};
  std::string content_type = "application/octet-stream";
  // The announced length: the body's size unless given; none with chunked.
  std::optional<std::size_t> content_length{};
  bool chunked = false;
  std::optional<std::string> location{};  // a redirect's target
  std::size_t piece = 0;                  // bytes per piece written; 0: the whole body at once
  bool hold = false;                      // after the body the response stays open (see wait_for_held)
};

// A release as the release step makes it: the installer's bytes and the
// minisign signature file of them.
struct SiteRelease {
  std::string version{};
  std::string installer{};
  std::string signature_file{};  // the .minisig text
  std::string sha256{};          // lower-case hex

  std::string file_name() const { return "Parlune_" + version + "_x64-setup.exe"; }
};

struct ReleaseOptions {
  std::size_t size = 4096;
  bool legacy = false;
  // The trusted comment; the release's own (with the version) when empty.
  std::optional<std::string> trusted_comment{};
  std::optional<std::filesystem::path> secret_key{};
};

class FakeUpdateSite {
 public:
  FakeUpdateSite();

  const std::string& origin() const { return peer_.origin(); }
  const std::string& certificate_pem() const { return peer_.certificate_pem(); }
  HttpPeer& peer() { return peer_; }

  // Makes and signs a release in `folder`; serves its installer and a manifest
  // naming it (replace either with answer()).
  SiteRelease publish(const std::filesystem::path& folder, const std::string& version, const ReleaseOptions& options);

  // The manifest the release step writes for a release on this site.
  nlohmann::json manifest(const SiteRelease& release, std::string_view notes = "Perbaikan kecil.") const;
  static std::string installer_path(std::string_view version);

  // The standing answer of a path, for every request until replaced.
  void answer(std::string_view path, SiteAnswer answer);
  void answer_manifest(const nlohmann::json& manifest);

  // The open response of the next answer that holds, once its body is out.
  std::shared_ptr<ChunkFeed> wait_for_held();
  std::vector<PeerRequest> requests(std::string_view path) const;

 private:
  void serve(const PeerRequest& request, httplib::Response& response);

  HttpPeer peer_{HttpPeer::Scheme::Https};
  mutable std::mutex mutex_;
  std::condition_variable held_changed_;
  std::map<std::string, SiteAnswer, std::less<>> answers_;
  std::vector<std::shared_ptr<ChunkFeed>> held_;
};

std::string sha256_hex(std::string_view bytes);

}  // namespace parlune::test
