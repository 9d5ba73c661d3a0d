/*
 * Asks the update site for a release to offer and records the answer in UpdateState. run_check
 * does the slow work without touching the shared record: it builds the updater, fetches and parses
 * the manifest, reads a release from it and validates the download. check_for_update takes the
 * record's lock once before and once after that, so the status can be read while the network is
 * slow. The installation uses validate_download_info too, for the size and digest it downloads
 * against.
 */
#include "updates/update_check.h"

#include <algorithm>
#include <charconv>

#include <spdlog/spdlog.h>

#include "base/unicode_text.h"
#include "json/strict.h"
#include "net/http_client.h"
#include "records/codec.h"
#include "records/ordered_value.h"
#include "rt/task_pool.h"
#include "updates/semver.h"
#include "updates/update_texts.h"

namespace parlune::updates {
namespace {

using Outcome = Result<std::optional<Release>, std::string>;

// The manifest, read incrementally and never past its limit; nothing for 204 and 404.
Result<std::optional<std::string>, std::string> fetch_manifest(const UpdateSettings& settings, const Updater& updater) {
  net::ClientOptions options;
  options.timeouts.connect = settings.limits.check_connect;
  options.timeouts.total = settings.limits.check_total;
  // With no redirects allowed, the manifest can come only from the address manifest_url builds; a
  // 3xx answer ends as a failure.
  options.max_redirects = 0;
#ifdef PARLUNE_TESTING
  options.trusted_ca_pem = settings.trusted_ca_pem;
#endif
  const net::HttpClient client(std::move(options));
  std::optional<std::string> failure;
  bool absent = false;
  std::string body;
  net::StreamHandler handler{[&](const net::ResponseHead& head) {
                               if (head.status == 204 || head.status == 404) {
                                 absent = true;
                                 return false;
                               }
                               // The announced length lets an oversized manifest be refused before
                               // its body is read; a response without one is caught chunk by chunk
                               // below.
                               if (head.status != 200) {
                                 failure = "the site answered HTTP " + std::to_string(head.status);
                               } else if (const auto length = net::announced_length(head);
                                          length && *length > kManifestLimit) {
                                 failure = "the manifest announces " + std::to_string(*length) + " bytes";
                               }
                               return !failure;
                             },
                             [&](std::string_view chunk) {
                               // `body` never grows past the limit, so the subtraction cannot
                               // wrap: with 63000 bytes held, a chunk of 1000 fits and one of 1001
                               // is refused.
                               if (chunk.size() > kManifestLimit - body.size()) {
                                 failure = "the manifest passes its limit";
                                 return false;
                               }
                               body.append(chunk);
                               return true;
                             }};
  auto head = client.stream(net::Request{.url = manifest_url(updater.origin)}, handler);
  // The handler's own reason comes before the client's error, as it says why the transfer was
  // stopped.
  if (failure) return unexpected(std::move(*failure));
  if (!head) return unexpected(std::move(head.error().message));
  if (absent) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(body));
}

// Three results: an error text, an empty optional when there is no release to offer, or a release
// that has passed validation.
Outcome run_check(const UpdateSettings& settings) {
  auto updater = build_updater(settings.config_document, settings.origin);
  if (!updater) return unexpected(std::move(updater.error()));
  auto shared = std::make_shared<const Updater>(std::move(*updater));
  auto body = fetch_manifest(settings, *shared);
  if (!body) return unexpected(std::move(body.error()));
  if (!*body) return std::optional<Release>{};
  auto manifest = json::parse_strict(**body);
  if (!manifest) return unexpected("manifest is not JSON: " + manifest.error().message);
  auto release = read_release(*manifest, shared);
  if (!release || !*release) return release;
  if (auto valid = validate_download_info(**release); !valid) return unexpected(std::move(valid.error()));
  return release;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// The callers here change the status and send it under the same lock, so events are sent in the
// order of the changes.
void emit_status(lib::AppHandle& app, const UpdateStatus& status) {
  (void)app.emit(kUpdateEvent, records::to_ordered_value(status));
}

rt::TaskHandle spawn_update_check(lib::AppHandle& app) {
  auto state = app.states().find<UpdateState>();
  if (!state) return {};
  // Weak, so that a program that ends within the delay is not kept alive by it.
  std::weak_ptr<lib::AppHandle> weak_app = app.shared_from_this();
  std::weak_ptr<UpdateState> weak_state = state;
  return rt::spawn(
      [weak_app, weak_state, program_end = state->program_end, delay = state->settings().limits.start_delay] {
        // wait_for is true when the program ends during the delay. The pointers are locked only
        // after the wait.
        if (program_end.wait_for(delay)) return;
        auto app = weak_app.lock();
        auto state = weak_state.lock();
        if (app && state) (void)check_for_update(*app, *state, true);
      });
}

UpdateStatus check_for_update(lib::AppHandle& app, UpdateState& state, bool automatic) {
  {
    auto record = state.record.lock();
    // The phase is tested and set under one lock, so of two simultaneous calls one runs the check
    // and the other returns with the status as it stands.
    if (record->install_token || record->status.phase == UpdatePhase::checking) return record->status;
    record->status.phase = UpdatePhase::checking;
    record->status.message.reset();
    emit_status(app, record->status);
  }
  auto outcome = run_check(state.settings());
  auto record = state.record.lock();
  auto& status = record->status;
  // The error branch leaves the release, version and notes of an earlier check in place, so that
  // release can still be installed; the next branch clears them.
  if (!outcome) {
    spdlog::warn("Update check failed: {}", outcome.error());
    status.phase = UpdatePhase::error;
    status.message = texts::kCheckFailed;
  } else if (!*outcome) {
    record->release.reset();
    status.availableVersion.reset();
    status.notes.clear();
    status.phase = UpdatePhase::current;
  } else {
    auto& release = **outcome;
    status.availableVersion = release.version;
    status.notes = std::string(base::first_chars(release.notes, kNotesLimit));
    status.phase = UpdatePhase::available;
    // Only an automatic check raises the start-up notice, and not after it has been shown or
    // dismissed.
    if (automatic && !record->notice_shown) record->notice_pending = true;
    // Moved last, since the version and the notes above are still read from it.
    record->release = std::move(release);
  }
  emit_status(app, status);
  return status;
}

Result<DownloadInfo, std::string> validate_download_info(const Release& release) {
  const auto* download =
      release.manifest.is_object() && release.manifest.contains("download") ? &release.manifest["download"] : nullptr;
  if (download == nullptr || !download->is_object()) return unexpected(std::string("the manifest is incomplete"));
  const auto sha = download->find("sha256");
  const auto size = download->find("size");
  if (sha == download->end() || !sha->is_string() || size == download->end() || !size->is_number_unsigned()) {
    return unexpected(std::string("the manifest is incomplete"));
  }
  DownloadInfo info{sha->get<std::string>(), size->get<std::uint64_t>()};
  const auto version = parse_semver(release.version);
  if (!version) return unexpected(std::string("the version is invalid"));
  // The address must be the one built from origin and version, so the manifest cannot point
  // elsewhere. A size of at least 1 matters because download divides by it, and the upper limit
  // bounds the memory it reserves.
  const bool verifiable = version->pre_release.empty() && version->build.empty() &&
                          release.url == expected_installer_url(release.updater->origin, release.version) &&
                          release.signature.size() >= 64 && release.signature.size() <= 4096 &&
                          info.sha256.size() == 64 && std::all_of(info.sha256.begin(), info.sha256.end(), is_hex) &&
                          info.size >= 1 && info.size <= kInstallerLimit;
  if (!verifiable) return unexpected(std::string("the download cannot be verified"));
  return info;
}

}  // namespace parlune::updates
