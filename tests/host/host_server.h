// The test host's HTTP face on 127.0.0.1: POST /invoke/<command>, GET /events,
// the control section /test/, every request behind the token; and the pages at
// /, whose bootstrap gives them the token and the bridge over fetch and
// EventSource.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "base/result.h"
#include "host_app.h"
#include "lib/command_registry.h"
#include "local_stt/model_catalog.h"

namespace parlune::host {

class HostServer {
 public:
  HostServer(std::shared_ptr<HostApp> app, std::shared_ptr<const lib::CommandRegistry> commands, std::string token);

  // Binds 127.0.0.1:port, or a free port for 0; the bound port.
  Result<int, std::string> bind(int port);
  // Serves until stop(); false when serving failed.
  bool serve();
  // True once serve() listens: a stop() before then is not seen by it.
  bool running() const;
  // Ends the event streams, then stops serving; waits for requests in flight.
  void stop();

 private:
  void route();
  void invoke(const httplib::Request& request, httplib::Response& response);
  void answer_window_operation(const std::string& operation, const std::string& label, const nlohmann::json& arguments,
                               httplib::Response& response);
  void stream_events(httplib::Response& response);
  void emit_test_event(const httplib::Request& request, httplib::Response& response);
  void add_audio_device(const httplib::Request& request, httplib::Response& response);
  void remove_audio_device(const httplib::Request& request, httplib::Response& response);
  void audio_device_played(const httplib::Request& request, httplib::Response& response);
  void install_local_model(const httplib::Request& request, httplib::Response& response);
  void queue_prompt_answers(const httplib::Request& request, httplib::Response& response);
  void list_windows(httplib::Response& response);
  void advance_clock(const httplib::Request& request, httplib::Response& response);
  void list_launched(httplib::Response& response);
  void set_launcher(const httplib::Request& request, httplib::Response& response);
  void set_limits(const httplib::Request& request, httplib::Response& response);
  void list_installer_starts(httplib::Response& response);
  void set_installer(const httplib::Request& request, httplib::Response& response);
  void credential(const httplib::Request& request, httplib::Response& response);
  void fail_credential(const httplib::Request& request, httplib::Response& response);
  void list_prompts(httplib::Response& response);
  void fire_shortcut(const httplib::Request& request, httplib::Response& response);
  void hold_shortcut_elsewhere(const httplib::Request& request, httplib::Response& response);
  void close_window(const httplib::Request& request, httplib::Response& response);
  void move_window(const httplib::Request& request, httplib::Response& response);
  void queue_save_answers(const httplib::Request& request, httplib::Response& response);
  void queue_open_answers(const httplib::Request& request, httplib::Response& response);
  void list_open_requests(httplib::Response& response);
  void drag_and_drop(const httplib::Request& request, httplib::Response& response);
  void retrieve(const httplib::Request& request, httplib::Response& response);
  void list_save_requests(httplib::Response& response);
  void list_notifications(httplib::Response& response);
  void show_tray(httplib::Response& response);
  void set_notifications(const httplib::Request& request, httplib::Response& response);
  void script_screen(const httplib::Request& request, httplib::Response& response);
  void check_reminders(httplib::Response& response);
  void serve_page(const httplib::Request& request, httplib::Response& response);
  void serve_bootstrap(const httplib::Request& request, httplib::Response& response);
  bool authorized(const httplib::Request& request) const;

  std::shared_ptr<HostApp> app_;
  std::shared_ptr<const lib::CommandRegistry> commands_;
  std::string token_;
  std::string expected_authorization_;
  std::string origin_;
  httplib::Server server_;
  std::mutex installed_models_mutex_;
  std::optional<local_stt::ScopedModelCatalog> installed_models_;  // POST /test/local-model
};

// A random access token: 32 bytes from the system's generator, in hex.
Result<std::string, std::string> random_token();

}  // namespace parlune::host
