// parlune_test_host --data DIR [--port N]: serves the real core on 127.0.0.1 for
// end-to-end tests and outside checks, until SIGTERM or SIGINT, which run the
// program's orderly shutdown.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include <spdlog/spdlog.h>

#include "account/account_state.h"
#include "account/service_config.h"
#include "base/logging.h"
#include "host_app.h"
#include "host_server.h"
#include "lib/app_config.h"
#include "lifecycle/commands.h"
#include "lifecycle/entry.h"
#include "lifecycle/setup.h"
#include "model_source.h"
#include "net/http_client.h"
#include "profile/import_cv/cv_imports.h"
#include "rt/detached_threads.h"
#include "rt/task_pool.h"
#include "secrets/provider_credentials.h"

namespace {

struct Options {
  std::filesystem::path data;
  int port = 0;
};

std::optional<int> parse_port(std::string_view text) {
  int port = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view value = argv[++i];
    if (flag == "--data" && !value.empty()) {
      options.data = value;
    } else if (flag == "--port" && parse_port(value)) {
      options.port = *parse_port(value);
    } else {
      return std::nullopt;
    }
  }
  if (options.data.empty()) return std::nullopt;
  return options;
}

int fail(std::string_view message) {
  std::cerr << "parlune_test_host: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace parlune;
  if (argc == 2 && argv[1] == profile::kPdfTextChildArgument) return profile::serve_pdf_text_child();
  const auto options = parse_options(argc, argv);
  if (!options) return fail("usage: parlune_test_host --data DIR [--port N]");

  // Every thread started from here on inherits the blocked signals; main waits for them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  base::install_logger();
  std::error_code error;
  std::filesystem::create_directories(options->data, error);
  if (error) return fail("cannot create the data folder: " + error.message());

  auto app = std::make_shared<host::HostApp>(options->data);
  auto commands = std::make_shared<lib::CommandRegistry>();
  lifecycle::register_application_commands(*commands);
  if (!commands->problems().empty()) return fail("command registration failed");
  // Model downloads from a loopback publisher, for the rest of the run.
  const auto models = host::model_catalog_from_environment();
  if (!models) return fail(models.error());
  std::optional<local_stt::ScopedModelCatalog> model_source;
  if (*models) model_source.emplace(std::move(**models));
  if (const char* build = std::getenv("PARLUNE_TEST_OS_BUILD"); build != nullptr && *build != '\0') {
    app->memory().os_version.set(
        platform::OsVersion{10, 0, static_cast<std::uint32_t>(std::strtoul(build, nullptr, 10))});
  }
  if (const char* protection = std::getenv("PARLUNE_TEST_CAPTURE_PROTECTION"); protection != nullptr) {
    app->memory().windows.set_capture_exclusion(std::string_view(protection) != "0");
  }
  // Kept connections may idle for a shorter time, so that a check need not wait minutes.
  if (const char* idle = std::getenv("PARLUNE_TEST_IDLE_CONNECTION_SECONDS"); idle != nullptr && *idle != '\0') {
    net::set_idle_connection_limit(std::chrono::seconds(std::strtoul(idle, nullptr, 10)));
  }
  // Provider keys go to the loopback servers named in the environment; the
  // set-up keeps this one instead of its own facing the real services.
  app->states().add(std::make_shared<secrets::ProviderCredentials>(
      app->memory().credentials, secrets::test_origins_from_environment().value_or(secrets::ProviderOrigins{
                                     std::string(secrets::kOpenAiOrigin), std::string(secrets::kGroqOrigin),
                                     std::string(secrets::kOpenAiRealtimeOrigin)})));
  // The account faces the loopback service named in the environment, or none:
  // a forgotten variable never reaches the real one.
  auto account = account::program_account_settings(app->memory().credentials);
  const char* managed = std::getenv("PARLUNE_TEST_MANAGED_ORIGIN");
  if (managed == nullptr || *managed == '\0') account.config_text = account::service_config_text(std::nullopt);
  account.clock = app->account_clock();
  app->states().add(std::make_shared<account::AccountState>(std::move(account)));
  // PDFs are read in a child of this program, within a time limit an outside
  // check may shorten.
  auto pdf_child = profile::program_pdf_text_child();
  if (const char* limit = std::getenv("PARLUNE_TEST_PDF_TIME_LIMIT_MS"); limit != nullptr && *limit != '\0') {
    pdf_child.limits.wall_clock = std::chrono::milliseconds(std::strtoul(limit, nullptr, 10));
  }
  app->states().add(std::make_shared<profile::CvImports>(std::move(pdf_child)));
  // The desktop set-up itself, on the in-memory desktop.
  lifecycle::connect_desktop(app, commands);
  const auto config = lib::parse_app_config(lib::application_configuration_document());
  auto& windows = app->memory().windows;
  if (auto set_up = rt::run_on_ui(windows.ui(), [&] { return lifecycle::setup_app(*app, *config); }); !set_up) {
    return fail("set-up failed: " + set_up.error());
  }

  const auto token = host::random_token();
  if (!token) return fail(token.error());
  host::HostServer server(app, commands, *token);
  const auto port = server.bind(options->port);
  if (!port) return fail(port.error());

  // The shutdown (app_exit, the tray's quit) ends the host as it ends the program.
  std::thread shutdown_watch([&windows] {
    while (!windows.wait_for_exit(std::chrono::hours(1))) {
    }
    kill(getpid(), SIGTERM);
  });

  bool served = true;
  std::atomic<bool> listener_done = false;
  std::thread listener([&] {
    served = server.serve();
    listener_done = true;
    kill(getpid(), SIGTERM);  // wakes main when serving ended on its own
  });
  // The line is the promise that a stop signal is honoured: print it only once
  // the listener runs.
  while (!server.running() && !listener_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::cout << "listening http://127.0.0.1:" << *port << " token " << *token << std::endl;
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  spdlog::info("Test host stopping");
  // A stop signal ends the host as the system's stop request ends the program:
  // the orderly shutdown, whose last step ends the windows' run (already ended
  // when app_exit sent the signal). The limit covers its own bounded waits.
  windows.ui().post([app] { app->memory().stop_requests.request_stop(); });
  if (!windows.wait_for_exit(std::chrono::seconds(15))) spdlog::warn("The orderly shutdown did not end in time");
  server.stop();
  listener.join();
  windows.exit(0);  // releases the watch when the shutdown did not end
  shutdown_watch.join();
  if (!rt::join_detached_threads(std::chrono::seconds(5))) spdlog::warn("A session task still runs at exit");
  rt::join_pools();
  return served ? 0 : 1;
}
