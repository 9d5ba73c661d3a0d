/*
 * Downloads an accepted release, checks it and hands it to the system's installer.
 * start_update_install puts a token in the record and spawns install_update_task, which runs
 * install: wait for the session gate, download into memory, check, stop other work, write the file
 * and start it. The token in the record marks an installation as existing; a failed task clears
 * it, while a successful one leaves it set because the program then ends. cancel_update and
 * end_update_work reach the task through that token.
 */
#include "updates/update_install.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <spdlog/spdlog.h>

#include "app_session/app_session_state.h"
#include "base/private_file.h"
#include "base/sha256.h"
#include "lib/background_work.h"
#include "net/http_client.h"
#include "platform/update_installer.h"
#include "rt/task_pool.h"
#include "updates/update_check.h"
#include "updates/update_texts.h"

namespace parlune::updates {
namespace {

constexpr std::chrono::seconds kSessionPoll{1};
constexpr std::string_view kInstallersFolder = "updates";
constexpr std::string_view kInstallerFolderPrefix = "install-";

using Step = Result<void, std::string>;

Step refuse(std::string reason) { return unexpected(std::move(reason)); }

// The session gate: held while `update_installing` is set.
class SessionGate {
 public:
  explicit SessionGate(std::shared_ptr<app_session::AppSessionState> sessions) : sessions_(std::move(sessions)) {}
  // Releases on every way out, exceptions included, unless keep() was called. `held_` is set only
  // when `sessions_` is not null, so the pointer needs no test here.
  ~SessionGate() {
    if (held_) sessions_->update_installing.store(false);
  }
  SessionGate(const SessionGate&) = delete;
  SessionGate& operator=(const SessionGate&) = delete;

  bool shutting_down() const { return sessions_ && sessions_->shutting_down.load(); }
  // Takes the gate when no live session runs.
  bool take() {
    if (!sessions_) return true;
    auto active = sessions_->active_session_id.lock();
    if (*active) return false;
    // Set while the session id is still locked, so no id can be entered between the test and the
    // store.
    sessions_->update_installing.store(true);
    held_ = true;
    return true;
  }
  // An accepted hand-over keeps it until the program ends.
  void keep() { held_ = false; }

 private:
  std::shared_ptr<app_session::AppSessionState> sessions_;
  bool held_ = false;
};

Result<std::string, std::string> download(lib::AppHandle& app, UpdateState& state, const Release& release,
                                          const DownloadInfo& info, const rt::CancellationToken& token) {
  const auto& limits = state.settings().limits;
  net::ClientOptions options;
  options.timeouts.connect = limits.download_connect;
  options.timeouts.total = limits.download_total;
  options.max_redirects = 0;
#ifdef PARLUNE_TESTING
  options.trusted_ca_pem = state.settings().trusted_ca_pem;
#endif
  const net::HttpClient client(std::move(options));
  std::optional<std::string> failure;
  std::string buffer;
  int published = 0;
  net::StreamHandler handler{[&](const net::ResponseHead& head) {
                               const auto length = net::announced_length(head);
                               // A response without a length passes here; the chunk test and the
                               // final size comparison then hold it to the size in the manifest.
                               if (head.status != 200) {
                                 failure = "the site answered HTTP " + std::to_string(head.status);
                               } else if (length && *length != info.size) {
                                 failure = "the response announces " + std::to_string(*length) + " bytes";
                               } else {
                                 buffer.reserve(info.size);
                               }
                               return !failure;
                             },
                             [&](std::string_view chunk) {
                               if (chunk.size() > info.size - buffer.size()) {
                                 failure = "the body passes the announced size";
                                 return false;
                               }
                               buffer.append(chunk);
                               // With a size of 200, one byte gives 0 and sends nothing, two bytes
                               // give 1 and send an event. Only a new percentage is sent, so a
                               // download sends at most 100 events, however small the chunks.
                               const int percent =
                                   static_cast<int>(std::min<std::uint64_t>(100, buffer.size() * 100 / info.size));
                               if (percent != published) {
                                 auto record = state.record.lock();
                                 record->status.progress = percent;
                                 emit_status(app, record->status);
                                 published = percent;
                               }
                               return true;
                             }};
  auto head = client.stream(net::Request{.url = release.url}, handler, token);
  // Looked at first, because a cancelled transfer may also leave a failure or an error behind.
  if (token.is_cancelled()) return unexpected(std::string("cancelled"));
  if (failure) return unexpected(std::move(*failure));
  if (!head) return unexpected(std::move(head.error().message));
  if (buffer.size() != info.size) return unexpected("the body ended after " + std::to_string(buffer.size()) + " bytes");
  return buffer;
}

void cancel_other_work(lib::AppHandle& app) {
  lib::cancel_app_work(app,
                       {lib::WorkKind::historyUpdate, lib::WorkKind::companyResearch, lib::WorkKind::modelDownload});
}

// Up to the hand-over; true when the system accepted the file.
Step install(lib::AppHandle& app, UpdateState& state, const Release& release, const rt::CancellationToken& token,
             SessionGate& gate) {
  auto info = validate_download_info(release);
  if (!info) return refuse(std::move(info.error()));
  // Tries once a second until no session is active. The gate is taken before the download, so that
  // it covers everything up to the hand-over.
  while (true) {
    if (token.is_cancelled() || gate.shutting_down()) return refuse("cancelled before the download");
    if (gate.take()) break;
    emit_update_status(app, state, UpdatePhase::waiting, texts::kWaitingForSession);
    if (token.wait_for(kSessionPoll)) return refuse("cancelled while waiting");
  }
  emit_update_status(app, state, UpdatePhase::downloading, std::nullopt);
  auto bytes = download(app, state, release, *info, token);
  if (!bytes) return refuse(std::move(bytes.error()));
  auto checked = rt::run_blocking([&] { return check_update_file(release, *bytes, info->sha256); });
  if (!checked) return checked;
  if (token.is_cancelled()) return refuse("cancelled after the check");
  cancel_other_work(app);
  // Asked again for a cancel that came in while the other work was being stopped.
  if (token.is_cancelled()) return refuse("cancelled after the check");
  // From this phase on cancel_update does nothing, so the hand-over runs to its end.
  emit_update_status(app, state, UpdatePhase::installing, texts::kInstalling);
  return rt::run_blocking([&] { return run_update_installer(app, release, *bytes, info->sha256); });
}

void install_update_task(lib::AppHandle& app, UpdateState& state, const Release& release,
                         const rt::CancellationToken& token) {
  Step outcome = refuse("not run");
  {
    // The enclosing block ends the gate before the failure is published below, so sessions are
    // allowed again by the time a page hears of it.
    SessionGate gate(app.states().find<app_session::AppSessionState>());
    try {
      outcome = install(app, state, release, token, gate);
    } catch (const std::exception& failure) {
      // An exception becomes an ordinary refusal, so the token is still cleared below and another
      // attempt is possible.
      outcome = refuse(failure.what());
    }
    if (outcome) {
      // The phase stays `installing` and new sessions stay refused while the program ends.
      gate.keep();
      spdlog::info("The setup program was handed over; the program ends");
      if (state.settings().shut_down) state.settings().shut_down(app);
      return;
    }
  }
  spdlog::warn("Update installation ended: {}", outcome.error());
  auto record = state.record.lock();
  record->install_token.reset();
  // A cancelled installation may be started again, so the phase returns to `available`. After a
  // failure the page gets a fixed text and the reason stays in the log.
  if (token.is_cancelled()) {
    record->status.phase = UpdatePhase::available;
    record->status.message = texts::kCancelled;
  } else {
    record->status.phase = UpdatePhase::error;
    record->status.message = texts::kInstallFailed;
  }
  emit_status(app, record->status);
}

}  // namespace

Result<void, lib::AppError> start_update_install(lib::AppHandle& app, UpdateState& state) {
  rt::CancellationToken token;
  Release release;
  {
    auto record = state.record.lock();
    if (record->install_token) return {};
    if (!record->release) {
      return unexpected(lib::refusal(texts::kCheckFirst));
    }
    // Set under the lock of the test above, so two requests cannot both start a task. The record
    // and the task hold copies of one token, which is how a cancel reaches the task.
    record->install_token = token;
    record->status.progress = 0;
    record->notice_shown = true;
    release = *record->release;
  }
  // Spawned once the lock is free, as the task takes the same lock. Unlike the delayed check it
  // holds strong pointers, so `app` and `state` last until it ends.
  rt::spawn([app = app.shared_from_this(), state = state.shared_from_this(), release = std::move(release), token] {
    install_update_task(*app, *state, release, token);
  });
  return {};
}

void cancel_update(UpdateState& state) {
  auto record = state.record.lock();
  if (record->status.phase != UpdatePhase::installing && record->install_token) record->install_token->cancel();
}

void end_update_work(UpdateState& state) {
  // Ends the wait of an automatic check that has not begun, then the installation, except one
  // already in the phase `installing`.
  state.program_end.cancel();
  cancel_update(state);
}

void emit_update_status(lib::AppHandle& app, UpdateState& state, UpdatePhase phase,
                        std::optional<std::string> message) {
  // Phase and message change together; passing no message clears the one of the previous phase.
  auto record = state.record.lock();
  record->status.phase = phase;
  record->status.message = std::move(message);
  emit_status(app, record->status);
}

Result<void, std::string> check_update_file(const Release& release, std::string_view bytes,
                                            std::string_view expected_sha256) {
  base::Sha256 digest;
  digest.update(bytes);
  // Byte for byte: the manifest's digest is the file's in lower-case hex.
  if (digest.hex_digest() != expected_sha256) return refuse("the digest differs");
  // Base64 twice: the manifest's text decodes to a signature file, whose own lines hold Base64
  // again.
  const auto signature_file = minisign::decode_base64(release.signature);
  if (!signature_file) return refuse("the signature is not Base64");
  auto signature = minisign::read_signature(*signature_file);
  if (!signature) return refuse("signature unreadable: " + signature.error().reason);
  if (auto verified = minisign::verify(release.updater->key, *signature, bytes); !verified) {
    return refuse("signature refused: " + verified.error().reason);
  }
  // Must follow verify, which is what vouches for the trusted comment. Where the updater requires
  // it, an older but properly signed setup program cannot pass under a newer version number.
  if (release.updater->require_signed_version &&
      !minisign::signed_version_matches(signature->trusted_comment, release.version)) {
    return refuse("the signature does not name this version");
  }
  return {};
}

Result<void, std::string> run_update_installer(lib::AppHandle& app, const Release& release, std::string_view bytes,
                                               std::string_view expected_sha256) {
  // The bytes are checked again right before they are written, so this function does not depend on
  // its caller having done so.
  if (auto checked = check_update_file(release, bytes, expected_sha256); !checked) return checked;
  auto installer = app.states().find<platform::UpdateInstaller>();
  if (!installer) return refuse("no installer is available");
  auto data = app.app_data_folder();
  if (!data) return refuse(std::move(data.error()));
  auto folder = base::make_private_folder(*data / kInstallersFolder, kInstallerFolderPrefix);
  if (!folder) return refuse("no folder for the setup program: " + folder.error());
  // install has passed the release through validate_download_info, so the version is three plain
  // numbers such as 1.4.0 and brings no path separator into the name.
  const auto file = *folder / ("Parlune_" + release.version + "_x64-setup.exe");
  auto outcome = base::write_new_private_file(file, bytes);
  // Started only if the file was written. On success the folder stays, since the setup program is
  // in it; remove_left_installers can clear it later. On failure it is removed at once, and an
  // error in that removal does not replace the reason.
  if (outcome) outcome = installer->start(file, release.updater->install_mode);
  if (!outcome) {
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
  }
  return outcome;
}

void remove_left_installers(const std::filesystem::path& app_data) {
  std::error_code error;
  const auto folder = app_data / kInstallersFolder;
  // Only our own folder, and in it only the folders run_update_installer makes:
  // a link in either place is left alone, never followed.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return;
  // The error_code forms report instead of throwing; an error in walking the folder ends the loop.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    if (!it->path().filename().string().starts_with(kInstallerFolderPrefix) ||
        !std::filesystem::is_directory(it->symlink_status(status_error))) {
      continue;
    }
    std::error_code removed;
    // A folder that cannot be removed is logged, and the remaining ones are still tried.
    std::filesystem::remove_all(it->path(), removed);
    if (removed) spdlog::warn("An earlier setup program could not be removed: {}", removed.message());
  }
}

}  // namespace parlune::updates
