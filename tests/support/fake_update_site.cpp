/*
 * Plays an update site from a table that maps each path to one answer. A test fills the table
 * directly or through publish(), which makes random installer bytes, signs them on disk and sets
 * the answers for both the installer and the manifest. The HttpPeer calls serve() for a request,
 * and serve() looks up the path and feeds the body out piece by piece. One mutex guards the table
 * and the held responses, since tests and server workers use both at the same time.
 */
#include "support/fake_update_site.h"

#include <algorithm>

#include "base/sha256.h"

namespace parlune::test {

std::string sha256_hex(std::string_view bytes) {
  base::Sha256 digest;
  digest.update(bytes);
  return digest.hex_digest();
}

FakeUpdateSite::FakeUpdateSite() {
  auto handler = [this](const PeerRequest& request, httplib::Response& response) { serve(request, response); };
  peer_.get(".*", handler);
}

std::string FakeUpdateSite::installer_path(std::string_view version) {
  return "/downloads/" + std::string(version) + "/Parlune_" + std::string(version) + "_x64-setup.exe";
}

SiteRelease FakeUpdateSite::publish(const std::filesystem::path& folder, const std::string& version,
                                    const ReleaseOptions& options) {
  SiteRelease release{.version = version, .installer = random_bytes(options.size)};
  std::filesystem::create_directories(folder);
  const auto file = folder / release.file_name();
  write_file(file, release.installer);
  // Signing works on the file on disk, so the bytes must be written before this.
  release.signature_file = sign_file(
      file,
      SignOptions{.trusted_comment = options.trusted_comment.value_or(release_comment(release.file_name(), version)),
                  .legacy = options.legacy,
                  .secret_key = options.secret_key});
  release.sha256 = sha256_hex(release.installer);
  answer(installer_path(version), SiteAnswer{.body = release.installer});
  // Publishing another version replaces the manifest but leaves the earlier installer's path
  // answering.
  answer_manifest(manifest(release));
  return release;
}

nlohmann::json FakeUpdateSite::manifest(const SiteRelease& release, std::string_view notes) const {
  return {{"version", release.version},
          {"notes", notes},
          {"pub_date", "2026-12-27T00:00:00Z"},
          {"platforms",
           {{"windows-x86_64",
             {{"url", origin() + installer_path(release.version)}, {"signature", base64(release.signature_file)}}}}},
          {"download", {{"sha256", release.sha256}, {"size", release.installer.size()}}}};
}

void FakeUpdateSite::answer(std::string_view path, SiteAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.insert_or_assign(std::string(path), std::move(answer));
}

void FakeUpdateSite::answer_manifest(const nlohmann::json& manifest) {
  answer(kManifestPath, SiteAnswer{.body = manifest.dump(), .content_type = "application/json"});
}

std::shared_ptr<ChunkFeed> FakeUpdateSite::wait_for_held() {
  std::unique_lock lock(mutex_);
  // Waits without a time limit; held responses are handed out oldest first, each of them once.
  held_changed_.wait(lock, [&] { return !held_.empty(); });
  auto feed = held_.front();
  held_.erase(held_.begin());
  return feed;
}

std::vector<PeerRequest> FakeUpdateSite::requests(std::string_view path) const {
  std::vector<PeerRequest> matching;
  for (auto& request : peer_.requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

void FakeUpdateSite::serve(const PeerRequest& request, httplib::Response& response) {
  std::optional<SiteAnswer> answer;
  {
    // The answer is copied under the lock, so a test can replace it while this response is still
    // being sent.
    std::lock_guard lock(mutex_);
    if (auto found = answers_.find(request.path); found != answers_.end()) answer = found->second;
  }
  if (!answer) {
    response.status = 404;
    return;
  }
  response.status = answer->status;
  if (answer->location) response.set_header("Location", *answer->location);
  // A redirect or bare status without a body needs no stream.
  if (answer->body.empty() && !answer->hold && !answer->content_length && !answer->chunked) return;
  std::optional<std::size_t> length;
  if (!answer->chunked) length = answer->content_length.value_or(answer->body.size());
  auto feed = peer_.stream(response, answer->content_type, length);
  // A 10-byte body with piece 4 goes out as 4, 4 and 2 bytes.
  const std::size_t piece = answer->piece == 0 ? std::max<std::size_t>(answer->body.size(), 1) : answer->piece;
  for (std::size_t at = 0; at < answer->body.size(); at += piece) feed->push(answer->body.substr(at, piece));
  if (answer->hold) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(feed));
    held_changed_.notify_all();
  } else if (length && *length > answer->body.size()) {
    feed->drop();
  } else {
    feed->finish();
  }
}

}  // namespace parlune::test
