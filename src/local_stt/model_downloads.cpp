/*
 * Fetches a model over HTTP and installs it, blocking the caller until the end.
 * download_local_model claims the single slot under the mutex, run_download settles the paths, and
 * download_local_model_task streams the body to disk, hashing as it goes, and moves it into place
 * once it matches the catalog. Errors return along the same path, and the partial file is removed
 * before the slot is freed. cancel_model_download reaches a running transfer through the token
 * kept in the slot.
 */
#include "local_stt/model_downloads.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "base/sha256.h"
#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "local_stt/local_model_status_record.h"
#include "local_stt/local_model_texts.h"
#include "local_stt/model_paths.h"
#include "net/http_client.h"
#include "records/codec.h"

namespace parlune::local_stt {

namespace {

constexpr std::uint32_t kProgressStep = 512'000;
// The publisher redirects to its file storage.
constexpr int kMaxRedirects = 5;

// Must be called straight after the failing call, before anything else can overwrite errno.
std::string errno_text() { return std::system_category().message(errno); }

net::ClientOptions download_client_options(const ModelCatalog& catalog) {
  net::ClientOptions options;
  options.timeouts.connect = std::chrono::seconds(15);
  options.timeouts.total = std::chrono::seconds(900);
  options.max_redirects = kMaxRedirects;
#ifdef PARLUNE_TESTING
  options.trusted_ca_pem = catalog.trusted_ca_pem;
#else
  (void)catalog;
#endif
  return options;
}

// The record goes through its codec to text and is parsed back, so the event payload has the
// codec's field names and order.
void emit_progress(lib::AppHandle& app, LocalWhisperModel model, std::uint32_t received, std::uint32_t size) {
  const auto payload = nlohmann::ordered_json::parse(records::to_json_text(LocalModelProgress{model, received, size}));
  (void)app.emit(kLocalModelProgress, payload);  // a page that misses one sees the next
}

// Closes the file on early returns and ignores the result; the success path closes by hand to see
// a late write error.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

Result<void, lib::AppError> download_local_model_task(lib::AppHandle& app, LocalWhisperModel model,
                                                      const std::filesystem::path& final_path,
                                                      const std::filesystem::path& partial_path,
                                                      const rt::CancellationToken& token) {
  const auto catalog = model_catalog();
  const ModelFile& expected = catalog->file(model);
  const net::HttpClient client(download_client_options(*catalog));

  std::unique_ptr<std::FILE, FileCloser> file;
  std::optional<std::string> failure;
  base::Sha256 digest;
  std::uint64_t received = 0;
  std::uint64_t reported = 0;
  // Refusing an error status here, before the file is opened, keeps an error page out of the
  // partial file.
  net::StreamHandler handler{[&](const net::ResponseHead& head) {
                               if (head.status >= 400) {
                                 failure = "the server answered HTTP " + std::to_string(head.status);
                                 return false;
                               }
                               // "wb" empties a leftover partial file: a download starts from byte
                               // zero and never resumes.
                               file.reset(std::fopen(partial_path.c_str(), "wb"));
                               if (!file) failure = errno_text();
                               return file != nullptr;
                             },
                             [&](std::string_view chunk) {
                               // received never exceeds size_bytes, so the subtraction cannot
                               // wrap. With 1,000 expected and 900 received, a chunk of 101 bytes
                               // is refused before any of it is written.
                               if (chunk.size() > expected.size_bytes - received) {
                                 failure = texts::kDownloadSizeInvalid;
                                 return false;
                               }
                               received += chunk.size();
                               digest.update(chunk);
                               if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
                                 failure = errno_text();
                                 return false;
                               }
                               // With 16,384-byte chunks the first event comes at 524,288 bytes,
                               // as 507,904 is still below the step. The second condition reports
                               // the full size even when the last stretch is shorter than a step.
                               if (received - reported >= kProgressStep || received == expected.size_bytes) {
                                 emit_progress(app, model, static_cast<std::uint32_t>(received), expected.size_bytes);
                                 reported = received;
                               }
                               return true;
                             }};
  net::Request request{.url = catalog->download_url(model)};
  auto head = client.stream(request, handler, token);
  // Checked before head, because a handler that stops the transfer can still leave a successful
  // head behind.
  if (failure) return unexpected(local_model_error(std::move(*failure)));
  if (!head && head.error().kind == net::HttpErrorKind::Redirect)
    return unexpected(local_model_error(head.error().message));
  if (!head) return unexpected(lib::network_error(head.error().message));
  // Buffered bytes may reach the disk only now, so a full disk can first show up here or in the
  // close below.
  if (std::fflush(file.get()) != 0) return unexpected(local_model_error(errno_text()));
  // release() gives up ownership first, so the deleter does not close the file a second time.
  if (std::fclose(file.release()) != 0) return unexpected(local_model_error(errno_text()));

  // A body that ended early fails on size; the digest, built from the chunks as they came, is
  // compared only when the size is right.
  if (received != expected.size_bytes || digest.hex_digest() != expected.sha256) {
    return unexpected(local_model_error(texts::kVerificationFailed));
  }
  // A cancel that came in time still wins over the last steps.
  if (token.is_cancelled()) return unexpected(local_model_error(texts::kDownloadCancelled));
  std::error_code error;
  // An older installed file stays until the new one has passed its checks. If exists() itself
  // fails, the removal is skipped and its error is returned below.
  if (std::filesystem::exists(final_path, error)) std::filesystem::remove(final_path, error);
  if (error) return unexpected(local_model_error(error.message()));
  std::filesystem::rename(partial_path, final_path, error);
  if (error) return unexpected(local_model_error(error.message()));
  return {};
}

Result<void, lib::AppError> run_download(lib::AppHandle& app, LocalWhisperModel model,
                                         const rt::CancellationToken& token) {
  auto path = local_model_path(app, model);
  if (!path) return unexpected(std::move(path.error()));
  const std::filesystem::path folder = path->parent_path();
  if (folder.empty()) return unexpected(local_model_error(texts::kNoModelFolder));
  std::error_code error;
  // A folder that already exists is not an error.
  std::filesystem::create_directories(folder, error);
  if (error) return unexpected(local_model_error(error.message()));

  const std::filesystem::path partial = partial_model_path(*path);
  auto installed = download_local_model_task(app, model, *path, partial, token);
  if (installed) return {};
  std::filesystem::remove(partial, error);  // best effort: a failed download leaves nothing behind
  // The transfer reports a cancel as an ordinary failure, so the token decides the message; any
  // failure after a cancel reads as cancelled.
  if (token.is_cancelled()) return unexpected(local_model_error(texts::kDownloadCancelled));
  return unexpected(std::move(installed.error()));
}

}  // namespace

Result<void, lib::AppError> download_local_model(lib::AppHandle& app, LocalModelDownloads& downloads,
                                                 LocalWhisperModel model) {
  rt::CancellationToken token;
  {
    std::lock_guard lock(downloads.mutex);
    if (downloads.active) return unexpected(local_model_error(texts::kAnotherDownload));
    // Checked and set under one lock, so two callers cannot both find the slot free. The copy of
    // the token stored here is the one cancel_model_download fires.
    downloads.active = ActiveDownload{model, token};
  }
  // Left once the download has ended and removed what it left behind.
  const lib::WorkEntry entry = lib::enter_app_work(app, lib::WorkKind::modelDownload, token);
  auto outcome = run_download(app, model, token);
  {
    std::lock_guard lock(downloads.mutex);
    // Freed before the event goes out, so a page that asks for the status in response no longer
    // sees this download running. Failed and cancelled downloads announce themselves too.
    downloads.active.reset();
  }
  (void)app.emit(kLocalModelsChanged, nullptr);
  return outcome;
}

void cancel_model_download(LocalModelDownloads& downloads) {
  std::lock_guard lock(downloads.mutex);
  // Only signals: the slot stays taken, and a new download is refused, until the running one has
  // unwound.
  if (downloads.active) downloads.active->token.cancel();
}

}  // namespace parlune::local_stt
