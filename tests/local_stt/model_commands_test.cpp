/*
 * Calls the local-model commands by name with JSON arguments and checks their answers, the files
 * in a temporary data folder and the events the application recorded. An HTTPS peer inside the
 * test plays both the publisher, which redirects, and the storage, which sends the model bytes.
 * The replacement catalog points downloads at that peer and trusts its certificate. A download
 * command blocks until it ends, so the tests that interrupt one run it on a second thread and feed
 * the body by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "lib/background_work.h"
#include "lifecycle/shutdown.h"
#include "local_stt/commands.h"
#include "local_stt/cpu_support.h"
#include "local_stt/model_deletion.h"
#include "support/file_bytes.h"
#include "support/http_peer.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/tiny_whisper_model.h"

namespace parlune::lib {
// GoogleTest uses this to print an answer when a comparison fails. The kind is shown as its
// number, next to the body text.
void PrintTo(const platform::CommandAnswer& answer, std::ostream* out) {
  *out << static_cast<int>(answer.kind) << " " << answer.body;
}
}  // namespace parlune::lib

namespace parlune::local_stt {
namespace {

using test::HttpPeer;
using test::PeerRequest;

// Members are built in declaration order and the constructor body runs after all of them, so it
// can register the commands, states and redirect against complete objects.
class LocalModelCommands : public ::testing::Test {
 protected:
  LocalModelCommands() {
    register_local_model_commands(commands);
    app->set_app_data_folder(data.path());
    app->states().add(downloads);
    app->states().add(session);
    app->states().add(std::make_shared<lib::BackgroundWork>());
    // The publisher: its file path redirects to storage on the same https peer.
    publisher.get("/ggerganov/whisper.cpp/resolve/.*", [this](const PeerRequest& request, httplib::Response& response) {
      response.status = 302;
      // Keeps the last path segment with its slash, so a request ending in /ggml-tiny-q5_1.bin is
      // sent on to /storage/ggml-tiny-q5_1.bin.
      response.set_header("Location", publisher.url("/storage" + request.path.substr(request.path.rfind('/'))));
    });
  }

  // What the storage sends for the model file.
  void serve(std::function<void(const PeerRequest&, httplib::Response&)> handler) {
    publisher.get("/storage/.*", std::move(handler));
  }
  void serve_bytes(std::string bytes) {
    // The bytes are moved into the handler, which outlives this call and answers later requests
    // from its own copy.
    serve([bytes = std::move(bytes)](const PeerRequest&, httplib::Response& response) {
      response.set_content(bytes, "application/octet-stream");
    });
  }

  platform::CommandAnswer call(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    // Returns when the command has answered, so after a download the files and events can be
    // checked at once.
    return *testing::call_command(commands, *app, name, std::move(arguments));
  }
  static platform::CommandAnswer failure(const std::string& details) {
    // Assembled as text because answers are compared as exact strings, key order included. The
    // details are inserted without escaping, so they must contain no quotes or backslashes.
    return {platform::CommandAnswer::Kind::Failure,
            R"({"code":"LocalModel","messageId":"error.internal","details":")" + details + "\"}"};
  }
  static platform::CommandAnswer ok() { return {platform::CommandAnswer::Kind::Json, "null"}; }

  nlohmann::json status() { return nlohmann::json::parse(call("local_models_status").body); }
  std::filesystem::path model_path(const std::string& file) const { return data.path() / "models" / file; }
  std::vector<testing::TestApp::Event> events(std::string_view name) const {
    std::vector<testing::TestApp::Event> matching;
    for (auto& event : app->events()) {
      if (event.name == name) matching.push_back(event);
    }
    return matching;
  }

  test::TempDir data;
  HttpPeer publisher{HttpPeer::Scheme::Https};
  // Reads the origin and certificate of the peer, so publisher has to be declared before it.
  // Without that certificate in the catalog the https connection would be refused.
  ScopedModelCatalog catalog{[this] {
    auto published = test::tiny_model_catalog(publisher.origin());
    published.trusted_ca_pem = publisher.certificate_pem();
    return published;
  }()};
  const std::string model_bytes = test::tiny_whisper_model_bytes();
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<LocalModelDownloads> downloads = std::make_shared<LocalModelDownloads>();
  // Takes app as a constructor argument and therefore has to follow it.
  std::shared_ptr<app_session::AppSessionState> session = std::make_shared<app_session::AppSessionState>(app);
  lib::CommandRegistry commands;
};

TEST_F(LocalModelCommands, StatusOfFilesPartialFilesAndSizes) {
  // The first size is that of the small test model; the other two entries keep the catalog's own
  // figures, since no file of that size is ever sent.
  const auto sizes = nlohmann::json::array({model_bytes.size(), 59'707'625, 190'085'487});
  auto listed = status();
  ASSERT_EQ(listed.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(listed[i], (nlohmann::json{{"model", std::array{"tiny", "base", "small"}[i]},
                                         {"installed", false},
                                         {"cpuSupported", check_local_engine_cpu()},
                                         {"downloadBytes", sizes[i]},
                                         {"downloading", false},
                                         {"downloadedBytes", 0}}));
  }
  // Parsing sorts the keys, so the comparisons above cannot see their order. The first 30
  // characters of the raw answer can: sorted keys would begin with cpuSupported.
  EXPECT_EQ(call("local_models_status").body.substr(0, 30), R"([{"model":"tiny","installed":f)");

  std::filesystem::create_directories(data.path() / "models");
  // Status judges an installed model by its size and does not hash it, so wrong content of the
  // right length is still listed as installed.
  test::write_file(model_path("ggml-tiny-q5_1.bin"),
                   std::string(model_bytes.size(), 'x'));  // right size, wrong content
  test::write_file(model_path("ggml-base-q5_1.bin.part"), std::string(1'000'000, 'x'));
  test::write_file(model_path("ggml-small-q5_1.bin.part"), "");
  std::filesystem::resize_file(model_path("ggml-small-q5_1.bin.part"), 190'085'488);  // sparse, one byte too many
  listed = status();
  EXPECT_EQ(listed[0]["installed"], true);
  EXPECT_EQ(listed[0]["downloadedBytes"], model_bytes.size());
  EXPECT_EQ(listed[1]["installed"], false);
  EXPECT_EQ(listed[1]["downloadedBytes"], 1'000'000);
  // The partial file has 190,085,488 bytes, one more than the model, and the reported figure is
  // cut to the full size so that progress cannot pass the total.
  EXPECT_EQ(listed[2]["downloadedBytes"], 190'085'487);
}

TEST_F(LocalModelCommands, StatusWithoutAnAppDataFolderFails) {
  app->set_app_data_folder({});
  // A second application that was never given a data folder. It has the download state, so the
  // folder is what the command finds missing.
  auto fresh = std::make_shared<testing::TestApp>();
  fresh->states().add(downloads);
  EXPECT_EQ(*testing::call_command(commands, *fresh, "local_models_status"), failure("no application-data folder"));
}

TEST_F(LocalModelCommands, DownloadFollowsTheRedirectVerifiesAndInstalls) {
  serve_bytes(model_bytes);
  EXPECT_EQ(call("download_local_model", {{"model", "tiny"}}), ok());

  EXPECT_EQ(test::read_file(model_path("ggml-tiny-q5_1.bin")), model_bytes);
  // The partial file is gone once the finished model stands under its own name.
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-tiny-q5_1.bin.part")));
  auto progress = events("local-model-progress");
  ASSERT_FALSE(progress.empty());
  // The first event waits for at least 512,000 bytes rather than following each received piece.
  EXPECT_GE(progress.front().payload["downloadedBytes"].get<std::uint64_t>(), 512'000U);
  // Compared as text, which also fixes the key order, and the last event must report the complete
  // size.
  EXPECT_EQ(progress.back().payload.dump(), R"({"model":"tiny","downloadedBytes":)" +
                                                std::to_string(model_bytes.size()) + R"(,"totalBytes":)" +
                                                std::to_string(model_bytes.size()) + "}");
  // Neighbouring events lie at least 512,000 bytes apart: after one at 520,000 the next comes at
  // 1,032,000 or later. The final event is exempt, since it reports whatever remains, and needs
  // only one more byte.
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i].payload["downloadedBytes"].get<std::uint64_t>() -
                  progress[i - 1].payload["downloadedBytes"].get<std::uint64_t>(),
              i + 1 == progress.size() ? 1U : 512'000U);
  }
  EXPECT_EQ(events("local-models-changed").size(), 1U);
  // The change is announced last, after all progress, so a page that reloads the list on hearing
  // it finds the installed file.
  EXPECT_EQ(app->events().back().name, "local-models-changed");
  EXPECT_TRUE(app->events().back().payload.is_null());
  EXPECT_EQ(status()[0]["installed"], true);
  const auto requested = publisher.requests();
  // One request reached the publisher and one the storage, so the redirect was followed once and
  // nothing was retried.
  ASSERT_EQ(requested.size(), 2U);
  EXPECT_EQ(requested[0].path,
            "/ggerganov/whisper.cpp/resolve/5359861c739e955e79d9a303bcbc70fb988958b1/ggml-tiny-q5_1.bin");
}

struct BadDownload {
  const char* name;
  std::function<std::string(const std::string&)> body;  // of the model's bytes
  std::string details;
};
// Prints the case by name in test output instead of dumping the bytes of the struct.
void PrintTo(const BadDownload& b, std::ostream* out) { *out << b.name; }

class LocalModelBadDownload : public LocalModelCommands, public ::testing::WithParamInterface<BadDownload> {};

TEST_P(LocalModelBadDownload, FailsAndLeavesTheInstalledFileAlone) {
  std::filesystem::create_directories(data.path() / "models");
  // Stands in for an earlier download. New bytes go to the .part file and replace this one only
  // after they have been verified, so a bad body must leave it as it is.
  test::write_file(model_path("ggml-tiny-q5_1.bin"), "the installed copy");
  serve_bytes(GetParam().body(model_bytes));
  EXPECT_EQ(call("download_local_model", {{"model", "tiny"}}), failure(GetParam().details));
  EXPECT_EQ(test::read_file(model_path("ggml-tiny-q5_1.bin")), "the installed copy");
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-tiny-q5_1.bin.part")));
  // A failed download is announced too, once, so pages can drop their progress display.
  EXPECT_EQ(events("local-models-changed").size(), 1U);
  // The slot is free again after a failure; otherwise every later download would be refused as
  // already running.
  EXPECT_FALSE(downloads->active);
}

// An extra byte is refused for its size. A short, empty or altered body arrives without exceeding
// the size and fails at verification, with a different message. The last argument builds the test
// names from the case names, which therefore have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalModelBadDownload,
    ::testing::Values(BadDownload{"OneByteTooMany", [](const std::string& bytes) { return bytes + "x"; },
                                  "Ukuran unduhan model tidak valid."},
                      BadDownload{"ShortBody",
                                  [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 1); },
                                  "Verifikasi model gagal. Unduh ulang model."},
                      BadDownload{"WrongDigest",
                                  [](std::string bytes) {
                                    // Flips a single bit and keeps the length, so only the digest
                                    // can tell the difference.
                                    bytes[bytes.size() / 3] ^= 0x20;
                                    return bytes;
                                  },
                                  "Verifikasi model gagal. Unduh ulang model."},
                      BadDownload{"Empty", [](const std::string&) { return std::string(); },
                                  "Verifikasi model gagal. Unduh ulang model."}),
    [](const auto& info) { return info.param.name; });

TEST_F(LocalModelCommands, RefusedStatusAndRedirectsOffHttps) {
  serve([](const PeerRequest& request, httplib::Response& response) {
    // Both models are redirected to this handler. The tiny one then gets an error status, the base
    // one a second redirect that leaves https.
    if (request.path.ends_with("ggml-tiny-q5_1.bin")) {
      response.status = 404;
    } else {
      response.status = 302;
      // Nothing has to listen there: the redirect is refused for its scheme before a connection is
      // tried.
      response.set_header("Location", "http://127.0.0.1:9/ggml-base-q5_1.bin");
    }
  });
  EXPECT_EQ(call("download_local_model", {{"model", "tiny"}}), failure("the server answered HTTP 404"));
  EXPECT_EQ(call("download_local_model", {{"model", "base"}}), failure("refused a redirect that is not https"));
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-base-q5_1.bin.part")));
}

TEST_F(LocalModelCommands, CancelMidWayAndOneDownloadAtATime) {
  serve([this](const PeerRequest&, httplib::Response& response) {
    // Announces the full length but sends only what the test pushes, which keeps the download open
    // for as long as needed.
    publisher.stream(response, "application/octet-stream", model_bytes.size());
  });
  platform::CommandAnswer first;
  std::thread downloading([&] { first = call("download_local_model", {{"model", "tiny"}}); });
  // Returns once the download has reached the storage, so the command is known to be under way
  // before the checks below.
  auto body = publisher.wait_for_feed();
  // The model must be longer than 600,000 bytes for the body to stay unfinished here.
  body->push(model_bytes.substr(0, 600'000));

  EXPECT_EQ(status()[0]["downloading"], true);
  EXPECT_EQ(call("download_local_model", {{"model", "base"}}), failure("Unduhan model lain sedang berjalan."));
  // The refused second download announces nothing; the one event expected further down belongs to
  // the cancelled first one.
  EXPECT_TRUE(events("local-models-changed").empty());
  // Deleting is refused during any download, even though the small model is not the one being
  // fetched.
  EXPECT_EQ(call("delete_local_model", {{"model", "small"}}),
            failure("Selesaikan atau batalkan unduhan sebelum menghapus model."));

  EXPECT_EQ(call("cancel_local_model_download"), ok());
  // Joining comes first because the other thread writes the answer that the next line reads.
  downloading.join();
  EXPECT_EQ(first, failure("Unduhan dibatalkan."));
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-tiny-q5_1.bin.part")));
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-tiny-q5_1.bin")));
  EXPECT_EQ(events("local-models-changed").size(), 1U);
  EXPECT_EQ(status()[0]["downloading"], false);
  // Nothing to cancel now.
  EXPECT_EQ(call("cancel_local_model_download"), ok());
}

TEST_F(LocalModelCommands, TheShutdownCancelsARunningDownloadAndItsPartialFileGoes) {
  serve([this](const PeerRequest&, httplib::Response& response) {
    publisher.stream(response, "application/octet-stream", model_bytes.size());
  });
  platform::CommandAnswer first;
  std::thread downloading([&] { first = call("download_local_model", {{"model", "tiny"}}); });
  publisher.wait_for_feed()->push(model_bytes.substr(0, 600'000));
  ASSERT_EQ(status()[0]["downloading"], true);

  // Runs the cleanup directly on this thread, with the default steps for this application.
  lifecycle::shutdown_cleanup(*app, lifecycle::shutdown_steps(*app));
  // The partial file is gone by the time the shutdown exits, not later.
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-tiny-q5_1.bin.part")));
  EXPECT_EQ(app->memory().windows.exit_code(), 0);
  // Joined only after the file check. Joining earlier would give the download time to remove its
  // partial file and hide a shutdown that did not wait for it.
  downloading.join();
  EXPECT_EQ(first, failure("Unduhan dibatalkan."));
}

TEST_F(LocalModelCommands, DeleteRemovesBothFilesAndAnnounces) {
  // The models folder does not exist yet either. Deleting what is not there counts as success and
  // is still announced.
  EXPECT_EQ(call("delete_local_model", {{"model", "base"}}), ok());  // never downloaded
  EXPECT_EQ(events("local-models-changed").size(), 1U);
  std::filesystem::create_directories(data.path() / "models");
  test::write_file(model_path("ggml-base-q5_1.bin"), "model");
  test::write_file(model_path("ggml-base-q5_1.bin.part"), "part");
  test::write_file(model_path("ggml-tiny-q5_1.bin"), "other model");
  EXPECT_EQ(call("delete_local_model", {{"model", "base"}}), ok());
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-base-q5_1.bin")));
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-base-q5_1.bin.part")));
  EXPECT_TRUE(std::filesystem::exists(model_path("ggml-tiny-q5_1.bin")));
  EXPECT_EQ(events("local-models-changed").size(), 2U);
}

TEST_F(LocalModelCommands, DeleteIsRefusedWhileASessionRuns) {
  std::filesystem::create_directories(data.path() / "models");
  test::write_file(model_path("ggml-base-q5_1.bin"), "model");
  *session->active_session_id.lock() = "a-running-session";
  // The session check comes before anything is removed: the file stays, and no change is
  // announced.
  EXPECT_EQ(call("delete_local_model", {{"model", "base"}}), failure("Hentikan sesi sebelum menghapus model lokal."));
  EXPECT_TRUE(std::filesystem::exists(model_path("ggml-base-q5_1.bin")));
  EXPECT_TRUE(events("local-models-changed").empty());
}

// An application whose events cannot be sent.
class SilentApp final : public lib::AppHandle {
 public:
  // Forwards states, desktop and data folder to the wrapped application, so a command works on the
  // same files and download state and differs only in that its events fail.
  explicit SilentApp(std::shared_ptr<testing::TestApp> inner) : inner_(std::move(inner)) {}
  Result<void, std::string> emit(std::string_view, const nlohmann::ordered_json&) override {
    return unexpected(std::string("no window"));
  }
  Result<void, std::string> emit_to(std::string_view, std::string_view, const nlohmann::ordered_json&) override {
    return unexpected(std::string("no window"));
  }
  lib::StateRegistry& states() override { return inner_->states(); }
  platform::Desktop& desktop() override { return inner_->desktop(); }
  Result<std::filesystem::path, std::string> app_data_folder() const override { return inner_->app_data_folder(); }
  std::optional<std::filesystem::path> executable_folder() const override { return std::nullopt; }

 private:
  std::shared_ptr<testing::TestApp> inner_;
};

TEST_F(LocalModelCommands, ADeletedModelStaysDeletedWhenTheEventFails) {
  std::filesystem::create_directories(data.path() / "models");
  test::write_file(model_path("ggml-small-q5_1.bin"), "model");
  auto silent = std::make_shared<SilentApp>(app);
  // The files are already gone when the event fails, so the command still answers with success
  // instead of reporting a deletion that did happen as an error.
  EXPECT_EQ(*testing::call_command(commands, *silent, "delete_local_model", {{"model", "small"}}), ok());
  EXPECT_FALSE(std::filesystem::exists(model_path("ggml-small-q5_1.bin")));
}

TEST_F(LocalModelCommands, UnknownModelIsAnArgumentError) {
  // An unknown name is turned away while the arguments are read, which gives a Rejection instead
  // of the Failure that the commands return for their own errors, and no request goes out.
  auto answer = call("download_local_model", {{"model", "large"}});
  EXPECT_EQ(answer.kind, platform::CommandAnswer::Kind::Rejection);
  EXPECT_TRUE(publisher.requests().empty());
}

}  // namespace
}  // namespace parlune::local_stt
