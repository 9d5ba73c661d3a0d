/*
 * Serves the program's pages and commands over HTTP on the loopback address, with an in-memory
 * desktop behind them that tests can script and inspect. The constructor registers the routes;
 * bind must succeed before serve, because it also sets the origin that the page policy and the
 * bootstrap script carry. Each request passes the authorization check before it is routed. A page
 * learns its endpoint and token from the bootstrap, posts commands to /invoke/, where the worker
 * waits on a one-shot channel for the answer, and hears events on /events. The /test/ handlers
 * check their input and then change or read the state held by the shared HostApp.
 */
#include "host_server.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <fstream>
#include <iterator>
#include <limits>

#include "audio/wav_reader.h"
#include "base/clock.h"
#include "base/sha256.h"
#include "db/repo.h"
#include "job_analysis/analysis_work.h"
#include "json/strict.h"
#include "knowledge/selected_passages.h"
#include "lib/app_config.h"
#include "lib/dispatcher.h"
#include "lib/page_serving.h"
#include "local_stt/model_paths.h"
#include "os/shortcuts.h"
#include "platform/command_arguments.h"
#include "platform/memory/audio_devices.h"
#include "platform/memory/memory_credential_store.h"
#include "platform/memory/scripted_prompt.h"
#include "platform/page_call.h"
#include "platform/platform_facts.h"
#include "platform/window_operations.h"
#include "records/codec.h"
#include "records/ordered_value.h"
#include "reminders/reminder_state.h"
#include "research/research_state.h"
#include "rt/oneshot.h"
#include "screen_control.h"

namespace parlune::host {
namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain; charset=utf-8";
// The longest an event stream's worker waits for a frame before it writes something to the client.
constexpr std::chrono::seconds kStreamCheck{1};
// Posted audio files are the largest bodies; command arguments have their own bound.
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;
// In an event stream a line that starts with a colon is a comment, which EventSource ignores, and
// the blank line ends the frame. The page therefore sees no event from it.
constexpr std::string_view kKeepAlive = ": keep-alive\n\n";

// The lengths must match before the comparison, which reads given.size() bytes from both buffers.
// CRYPTO_memcmp takes the same time wherever the first difference lies, unlike operator==.
bool same_secret(const std::string& given, const std::string& expected) {
  return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// set_content copies the text into the response, so callers may pass the c_str() of a temporary
// string.
void bad_request(httplib::Response& response, const char* text) {
  response.status = 400;
  response.set_content(text, kText);
}

// These labels must agree with the ones window_of_page returns: the label it picks goes into the
// bootstrap address, and serve_bootstrap refuses one that is not listed here.
bool known_window(const std::string& label) { return label == "overlay" || label == "settings" || label == "practice"; }

// The window a page belongs to, as the desktop program opens them.
std::string window_of_page(const std::string& path) {
  if (path == "/settings.html") return "settings";
  if (path == "/practice.html") return "practice";
  return "overlay";
}

// The program's policy, with connections admitted to this host only.
std::string host_policy(const std::string& origin) {
  std::string policy = lib::parse_app_config(lib::application_configuration_document())->csp;
  // The configured policy must contain this exact text. Without it find returns npos and replace
  // throws std::out_of_range. The new text keeps "ipc:" and adds the origin after a space, as one
  // more source of the same directive.
  const std::string connect = "connect-src ipc:";
  policy.replace(policy.find(connect), connect.size(), connect + " " + origin);
  return policy;
}

// A streaming channel argument {"__channel": "<id>"}: its messages go to the event
// stream as "channel:<id>" with {index, message}, then {index, end: true}.
class EventChannelSink final : public platform::PageChannelSink {
 public:
  EventChannelSink(std::shared_ptr<HostApp> app, std::string id)
      : app_(std::move(app)), event_("channel:" + std::move(id)) {}

  // The result tells the channel whether the event could be emitted. The index travels with each
  // message, so the page can put messages in order and compare them with the index of the end.
  bool deliver(std::uint64_t index, const nlohmann::ordered_json& message) override {
    nlohmann::ordered_json payload;
    payload["index"] = index;
    payload["message"] = message;
    return app_->emit(event_, payload).has_value();
  }
  void end(std::uint64_t index) override {
    nlohmann::ordered_json payload;
    payload["index"] = index;
    payload["end"] = true;
    app_->emit(event_, payload);
  }

 private:
  // Shared ownership, because a channel can outlive the request that opened it: a command may go
  // on sending after it has answered.
  std::shared_ptr<HostApp> app_;
  std::string event_;
};

class EventChannels final : public platform::ChannelOpener {
 public:
  explicit EventChannels(std::shared_ptr<HostApp> app) : app_(std::move(app)) {}

  Result<platform::PageChannel, std::string> open(const nlohmann::json& reference) override {
    const auto id = reference.find("__channel");
    // On a value that is not an object, find gives end(), so the lookup above may run before the
    // type is known. The tests here run in order, and id is read only once it is known to point at
    // a text. {"__channel": "7"} passes and gives the event "channel:7"; an empty id or a second
    // key is refused.
    if (!reference.is_object() || reference.size() != 1 || id == reference.end() || !id->is_string() ||
        id->get_ref<const std::string&>().empty()) {
      return unexpected(std::string("expected a channel reference"));
    }
    return platform::PageChannel(std::make_shared<EventChannelSink>(app_, id->get<std::string>()));
  }

 private:
  std::shared_ptr<HostApp> app_;
};

}  // namespace

// token_ copies the token and expected_authorization_ then moves from it. Members are initialised
// in the order the class declares them, not in the order listed here, so token_ must be declared
// first. The handlers that route registers capture this, so the object must stay at its address
// while the server runs.
HostServer::HostServer(std::shared_ptr<HostApp> app, std::shared_ptr<const lib::CommandRegistry> commands,
                       std::string token)
    : app_(std::move(app)),
      commands_(std::move(commands)),
      token_(token),
      expected_authorization_("Bearer " + std::move(token)) {
  // Header and body go out in separate writes: without this each kept-alive
  // answer waits for the client's delayed acknowledgement.
  server_.set_tcp_nodelay(true);
  server_.set_payload_max_length(kMaxBody);
  route();
}

// Port 0 asks the system for a free port, and the number returned is the one really bound. On
// failure origin_ stays as it was. serve_page and serve_bootstrap both use origin_, so no request
// should be served before this has succeeded.
Result<int, std::string> HostServer::bind(int port) {
  if (port == 0) {
    port = server_.bind_to_any_port("127.0.0.1");
    if (port < 0) return unexpected(std::string("cannot bind a free port on 127.0.0.1"));
  } else if (!server_.bind_to_port("127.0.0.1", port)) {
    return unexpected("cannot bind 127.0.0.1:" + std::to_string(port));
  }
  origin_ = "http://127.0.0.1:" + std::to_string(port);
  return port;
}

// Blocks the calling thread until the server stops, so stop has to come from another thread. The
// result is false when listening failed.
bool HostServer::serve() { return server_.listen_after_bind(); }

bool HostServer::running() const { return server_.is_running(); }

// The events close before the server stops. Each open /events response occupies a worker, and
// stream_events ends one when its receiver reports an error other than a timeout. In the other
// order the server would wait for workers that still stream.
void HostServer::stop() {
  app_->events().close();
  server_.stop();
}

void HostServer::route() {
  // Runs before httplib looks for a route. Unhandled lets the routing go on, while Handled sends
  // the 401 as it stands, so no handler below has to check the token itself.
  server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (authorized(request)) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 401;
    response.set_content("unauthorized", kText);
    return httplib::Server::HandlerResponse::Handled;
  });
  server_.Post(R"(/invoke/([^/]+))", [this](const auto& request, auto& response) { invoke(request, response); });
  server_.Get("/events", [this](const auto&, auto& response) { stream_events(response); });
  server_.Post("/test/emit", [this](const auto& request, auto& response) { emit_test_event(request, response); });
  // The pattern admits just these two words, so the audio handlers can treat a match that is not
  // "loopback" as the microphone. The DELETE and GET routes below rely on the same pattern.
  server_.Post(R"(/test/audio/(loopback|mic))",
               [this](const auto& request, auto& response) { add_audio_device(request, response); });
  server_.Delete(R"(/test/audio/(loopback|mic))",
                 [this](const auto& request, auto& response) { remove_audio_device(request, response); });
  server_.Get(R"(/test/audio/(loopback|mic))",
              [this](const auto& request, auto& response) { audio_device_played(request, response); });
  server_.Post("/test/local-model",
               [this](const auto& request, auto& response) { install_local_model(request, response); });
  server_.Post("/test/prompt",
               [this](const auto& request, auto& response) { queue_prompt_answers(request, response); });
  server_.Get("/test/windows", [this](const auto&, auto& response) { list_windows(response); });
  server_.Post("/test/clock", [this](const auto& request, auto& response) { advance_clock(request, response); });
  server_.Get("/test/launched", [this](const auto&, auto& response) { list_launched(response); });
  server_.Post("/test/launcher", [this](const auto& request, auto& response) { set_launcher(request, response); });
  server_.Post("/test/limits", [this](const auto& request, auto& response) { set_limits(request, response); });
  server_.Get("/test/installer", [this](const auto&, auto& response) { list_installer_starts(response); });
  server_.Post("/test/installer", [this](const auto& request, auto& response) { set_installer(request, response); });
  // One handler serves three methods and tells them apart by request.method. A route must match
  // the whole path, so these do not take requests for /test/credential/fail.
  const auto credential_entry = [this](const auto& request, auto& response) { credential(request, response); };
  server_.Get("/test/credential", credential_entry);
  server_.Put("/test/credential", credential_entry);
  server_.Delete("/test/credential", credential_entry);
  server_.Post("/test/credential/fail",
               [this](const auto& request, auto& response) { fail_credential(request, response); });
  server_.Get("/test/prompts", [this](const auto&, auto& response) { list_prompts(response); });
  server_.Post("/test/shortcut", [this](const auto& request, auto& response) { fire_shortcut(request, response); });
  server_.Post("/test/shortcut/held",
               [this](const auto& request, auto& response) { hold_shortcut_elsewhere(request, response); });
  server_.Post("/test/close", [this](const auto& request, auto& response) { close_window(request, response); });
  server_.Post(R"(/test/window/([a-z]+))",
               [this](const auto& request, auto& response) { move_window(request, response); });
  server_.Post("/test/save-dialog",
               [this](const auto& request, auto& response) { queue_save_answers(request, response); });
  server_.Get("/test/save-dialog", [this](const auto&, auto& response) { list_save_requests(response); });
  server_.Post("/test/file-dialog",
               [this](const auto& request, auto& response) { queue_open_answers(request, response); });
  server_.Get("/test/file-dialog", [this](const auto&, auto& response) { list_open_requests(response); });
  server_.Post("/test/drag-drop", [this](const auto& request, auto& response) { drag_and_drop(request, response); });
  server_.Post("/test/retrieve", [this](const auto& request, auto& response) { retrieve(request, response); });
  server_.Get("/test/notifications", [this](const auto&, auto& response) { list_notifications(response); });
  server_.Get("/test/tray", [this](const auto&, auto& response) { show_tray(response); });
  server_.Post("/test/notifications",
               [this](const auto& request, auto& response) { set_notifications(request, response); });
  server_.Post("/test/screen", [this](const auto& request, auto& response) { script_screen(request, response); });
  server_.Get("/test/screen", [this](const auto&, auto& response) {
    response.set_content(captured_monitors(*app_->memory().screen).dump(), "application/json");
  });
  server_.Post("/test/reminders/check", [this](const auto&, auto& response) { check_reminders(response); });
  server_.Get("/__parlune/bootstrap.js",
              [this](const auto& request, auto& response) { serve_bootstrap(request, response); });
  // httplib tries the routes of a method in the order they were registered. This pattern matches
  // any path, so it must stay the last GET route: a GET route added after it would never be
  // reached.
  server_.Get(".*", [this](const auto& request, auto& response) { serve_page(request, response); });
}

// The token as a header; for the event stream, which a page's EventSource opens,
// also as the query parameter; the pages and their bootstrap are open.
bool HostServer::authorized(const httplib::Request& request) const {
  // A missing header reads as an empty text, which cannot equal a value that starts with "Bearer
  // ".
  if (same_secret(request.get_header_value("Authorization"), expected_authorization_)) return true;
  if (request.method != "GET") return false;
  if (request.path == "/events") return same_secret(request.get_param_value("token"), token_);
  // Reached by GET requests without a valid header. Paths under /test/ and /invoke/ are refused
  // here, so a new GET route that needs the token must live under one of these prefixes or get a
  // case of its own.
  return !request.path.starts_with("/test/") && !request.path.starts_with("/invoke/");
}

// Turns one HTTP request into one command call and holds the worker until the command answers. The
// status tells the outcomes apart: 400 for a bad label, bad arguments or a rejection, 404 for an
// unknown command, 422 for a command that failed, and 500 for one that ended without an answer.
void HostServer::invoke(const httplib::Request& request, httplib::Response& response) {
  const std::string name = request.matches[1];
  const std::string window =
      request.has_header("X-Parlune-Window") ? request.get_header_value("X-Parlune-Window") : std::string("settings");
  if (!known_window(window)) {
    response.status = 400;
    response.set_content("unknown window label", kText);
    return;
  }
  // Read as the desktop bridge reads a page's arguments; an empty body is {}.
  auto arguments = request.body.empty() ? Result<nlohmann::json, std::string>(nlohmann::json::object())
                                        : platform::parse_command_arguments(name, request.body);
  if (!arguments) {
    response.status = 400;
    response.set_content(arguments.error(), kText);
    return;
  }

  // Names with this prefix are not looked up in the command registry. They run on this thread and
  // answer directly, so they need no channel. The arguments are still whole here, as they are
  // moved out only below.
  if (name.starts_with(platform::kFrameworkOperationPrefix)) {
    answer_window_operation(name, window, *arguments, response);
    return;
  }

  auto [responder, reply] = rt::oneshot<platform::CommandAnswer>();
  // The call gets copies of name and window, since name is still needed for the error texts below.
  // The responder moves into the call, so the command's side holds the sending end alone and its
  // disappearance can be noticed.
  platform::CommandCall call{name, std::move(*arguments), platform::CallingWindow{window}, std::move(responder),
                             std::make_shared<EventChannels>(app_)};
  if (!lib::invoke_dispatcher(*commands_, *app_, std::move(call))) {
    response.status = 404;
    response.set_content("command " + name + " not found", kText);
    return;
  }
  // Blocks without a time limit, so a slow command occupies this worker until it answers. An error
  // here means the responder was dropped unused.
  auto answer = reply.recv();
  if (!answer) {
    response.status = 500;
    response.set_content("command " + name + " ended without an answer", kText);
    return;
  }
  // A Failure carries the command's own error as JSON, while a Rejection is plain text. A client
  // can therefore tell from 422 or 400 how to read the body.
  switch (answer->kind) {
    case platform::CommandAnswer::Kind::Json: response.set_content(std::move(answer->body), kJson); break;
    case platform::CommandAnswer::Kind::Binary:
      response.set_content(std::move(answer->body), "application/octet-stream");
      break;
    case platform::CommandAnswer::Kind::Failure:
      response.status = 422;
      response.set_content(std::move(answer->body), kJson);
      break;
    case platform::CommandAnswer::Kind::Rejection:
      response.status = 400;
      response.set_content(std::move(answer->body), kText);
      break;
  }
}

// The framework's own window operations, answered as the page bridge answers
// them: the result, or the refusal or failure as plain text.
void HostServer::answer_window_operation(const std::string& operation, const std::string& label,
                                         const nlohmann::json& arguments, httplib::Response& response) {
  // A label can be a known one and still have no window open, so this check is needed besides
  // known_window in invoke.
  auto caller = app_->memory().windows.window(label);
  if (!caller) {
    response.status = 400;
    response.set_content("window " + label + " is not open", kText);
    return;
  }
  auto result = platform::run_window_operation(*caller, operation, arguments);
  if (!result) {
    response.status = 400;
    response.set_content(result.error(), kText);
    return;
  }
  response.set_content(result->dump(), kJson);
}

void HostServer::stream_events(httplib::Response& response) {
  // The subscription is made before the response starts, so events emitted from this point on are
  // meant for this client too. The provider below runs after this function has returned, and so it
  // shares ownership of the receiver.
  auto frames = std::make_shared<rt::Receiver<std::string>>(app_->events().subscribe());
  response.set_header("Cache-Control", "no-cache");
  // A comment frame every second finds a client that left, so its worker is
  // freed then rather than at the next event.
  response.set_chunked_content_provider("text/event-stream", [frames](std::size_t, httplib::DataSink& sink) {
    // One call of the provider writes at most one frame. A timeout writes the keep-alive comment,
    // any other error finishes the response through done, and a frame goes out as it is, so
    // subscribers must receive complete event-stream text. A write that returns false makes
    // httplib give up the connection.
    auto frame = frames->recv_until(std::chrono::steady_clock::now() + kStreamCheck);
    if (!frame && frame.error() == rt::RecvError::Timeout) return sink.write(kKeepAlive.data(), kKeepAlive.size());
    if (!frame) {
      sink.done();
      return true;
    }
    return sink.write(frame->data(), frame->size());
  });
}

// Control section: makes the core emit an event, for clients that test their
// stream. The body is read within the bridge's bounds: no page could hand the
// core a deeper or larger value.
void HostServer::emit_test_event(const httplib::Request& request, httplib::Response& response) {
  const auto body = platform::parse_page_json(request.body);
  // The two bounds are told apart first, so that the client learns which limit it passed. Other
  // parse errors fall through to the check of the shape below.
  if (!body && body.error() == platform::PageJsonError::TooLarge) {
    return bad_request(response, ("larger than " + std::to_string(platform::kMaxArgumentsBytes) + " bytes").c_str());
  }
  if (!body && body.error() == platform::PageJsonError::TooDeep) {
    return bad_request(response, ("nested deeper than " + std::to_string(json::kMaxDepth) + " levels").c_str());
  }
  if (!body || !body->is_object() || !body->contains("event") || !body->at("event").is_string()) {
    return bad_request(response, "expected {\"event\": name, \"payload\": value}");
  }
  // A missing payload is emitted as null, the value of a default-constructed JSON object, so
  // {"event": "tick"} is a complete request.
  const auto payload = body->find("payload");
  app_->emit(body->at("event").get<std::string>(),
             payload == body->end() ? nlohmann::ordered_json() : nlohmann::ordered_json(*payload));
  response.status = 204;
}

// Adds a scripted device that plays the posted WAV in real time once a stream
// opens on it; the first device of a kind is its default.
void HostServer::add_audio_device(const httplib::Request& request, httplib::Response& response) {
  // A view of the request body, not a copy. It is valid only while this handler runs.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(request.body.data()), request.body.size());
  auto wav = audio::read_wav(bytes);
  // A WAV that cannot be read passes its error on, so both failures end in the one check below.
  // Once samples holds a value, wav does too, and its format may be read.
  auto samples = wav ? audio::wav_samples_as_float(*wav) : unexpected(wav.error());
  const std::string name = request.get_param_value("name");
  if (!samples || name.empty()) {
    response.status = 400;
    response.set_content(samples ? "missing device name" : samples.error(), kText);
    return;
  }
  platform::memory::DeviceSpec device;
  device.name = name;
  // Loopback recording listens to what an output device plays, hence the Output direction. A
  // microphone is an input.
  device.direction =
      request.matches[1] == "loopback" ? platform::memory::Direction::Output : platform::memory::Direction::Input;
  // The device takes the rate and channel count of the file itself, so nothing is resampled. The
  // format is F32 because the samples were converted to floats above.
  device.config = platform::StreamConfig{wav->format.sample_rate, wav->format.channels, platform::SampleFormat::F32};
  device.playback.push_back(platform::memory::PlaySamples{std::move(*samples)});
  app_->memory().audio->add_device(std::move(device));
  response.status = 204;
}

// The device disappears and its open streams fail, as an unplugged one would.
void HostServer::remove_audio_device(const httplib::Request& request, httplib::Response& response) {
  // The direction is part of the lookup along with the name, so a loopback device is not removed
  // through the mic address.
  const auto direction =
      request.matches[1] == "loopback" ? platform::memory::Direction::Output : platform::memory::Direction::Input;
  if (!app_->memory().audio->remove_device(direction, request.get_param_value("name"))) {
    response.status = 404;
    response.set_content("no such device", kText);
    return;
  }
  response.status = 204;
}

// How many streams heard the device's whole audio: a test knows from it when
// every sample of an answer has reached the recorder's buffer.
void HostServer::audio_device_played(const httplib::Request& request, httplib::Response& response) {
  const auto direction =
      request.matches[1] == "loopback" ? platform::memory::Direction::Output : platform::memory::Direction::Input;
  // The count is for one device, found by direction and name. It is a number rather than a flag
  // because several streams can be open on the same device.
  const auto played = app_->memory().audio->finished_playbacks(direction, request.get_param_value("name"));
  response.set_content(nlohmann::json{{"played", played}}.dump(), kJson);
}

// Places a model file where the local engine looks for it, and makes the
// catalog give that model this file's size and digest for the rest of the run.
void HostServer::install_local_model(const httplib::Request& request, httplib::Response& response) {
  // With these arguments parse does not throw on bad text but returns a discarded value, which is
  // neither an object nor an array. The type check that follows therefore also catches a syntax
  // error. The handlers below use the same form.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // For a body that is not an object the iterator is set to end(), so the single condition below
  // covers a wrong body, a missing key and a value of the wrong type.
  const auto name = body.is_object() ? body.find("model") : body.end();
  const auto path = body.is_object() ? body.find("path") : body.end();
  if (name == body.end() || !name->is_string() || path == body.end() || !path->is_string()) {
    return bad_request(response, "expected {\"model\": \"tiny\"|\"base\"|\"small\", \"path\": file}");
  }
  const auto model = records::from_value<local_stt::LocalWhisperModel>(*name);
  if (!model) return bad_request(response, "unknown model");
  std::ifstream file(path->get<std::string>(), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  // A file that could not be opened has its fail bit set without the end-of-file bit, and that is
  // the case refused here.
  if (!file.good() && !file.eof()) return bad_request(response, "cannot read the model file");
  // The catalog keeps the size in 32 bits, so a longer file would be recorded with a wrong size.
  // kMaxBody gives no bound here, because the request carries a path and not the file.
  if (bytes.size() > UINT32_MAX) return bad_request(response, "the model file is too large");
  std::lock_guard lock(installed_models_mutex_);  // one model file and catalog change at a time
  const auto target = local_stt::local_model_path(*app_, *model);
  std::error_code error;
  if (target) std::filesystem::create_directories(target->parent_path(), error);
  // The tests run from left to right: without a target there is nothing to open, and after a
  // failed create_directories no write is tried. The stream is a temporary, so the file is closed
  // before the catalog changes.
  if (!target || error || !(std::ofstream(*target, std::ios::binary) << bytes)) {
    response.status = 500;
    response.set_content("cannot write the model into the data folder", kText);
    return;
  }
  // Works on a copy, so that only the entry of this model differs from what model_catalog()
  // returned.
  auto catalog = *local_stt::model_catalog();
  base::Sha256 digest;
  digest.update(bytes);
  // The numeric value of the model is the index, so the order of catalog.files must follow the
  // order of the enumeration.
  auto& entry = catalog.files[static_cast<std::size_t>(*model)];
  entry.size_bytes = static_cast<std::uint32_t>(bytes.size());
  entry.sha256 = digest.hex_digest();
  // Comes last on purpose: a failure above returns before this point and leaves the catalog as it
  // was. The size and digest describe the bytes just written, so a check of the file against the
  // catalog agrees.
  installed_models_.emplace(std::move(catalog));
  response.status = 204;
}

void HostServer::queue_prompt_answers(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // The elements are looked at only when the body is an array. An empty array passes, since all_of
  // is true for an empty range, and then adds no answers.
  const bool texts =
      body.is_array() && std::all_of(body.begin(), body.end(), [](const auto& each) { return each.is_string(); });
  auto& prompt = app_->memory().prompt;
  if (!texts) {
    response.status = 400;
    response.set_content("expected a JSON array of texts", kText);
    return;
  }
  prompt->queue_answers(body.get<std::vector<std::string>>());
  response.status = 204;
}

// Control section: the windows of the in-memory desktop and their recorded state.
// It answers once the window work posted to the UI thread before the request
// has run, so a window shown by a shortcut or a command reads as shown.
void HostServer::list_windows(httplib::Response& response) {
  // The promise is shared because the wait below can give up after 30 seconds while the task is
  // still queued. The task's own copy keeps the promise alive until it has run. If the UI thread
  // does not take the task, there is no wait at all.
  auto drained = std::make_shared<std::promise<void>>();
  if (app_->memory().windows.ui().post([drained] { drained->set_value(); })) {
    (void)drained->get_future().wait_for(std::chrono::seconds(30));
  }
  nlohmann::json windows = nlohmann::json::array();
  for (const auto& window : app_->memory().windows.windows()) {
    // The state is taken once per window, so the fields reported for a window come from the same
    // moment.
    const auto state = app_->memory().windows.memory_window(window->label())->state();
    windows.push_back({{"label", window->label()},
                       {"visible", state.visible},
                       {"protected", state.capture_excluded},
                       {"clickThrough", state.ignore_cursor_events},
                       {"bounds",
                        {{"x", state.position.x},
                         {"y", state.position.y},
                         {"width", state.size.width},
                         {"height", state.size.height}}}});
  }
  response.set_content(windows.dump(), kJson);
}

// Control section: the account's wall clock moves forward; or the core's wall
// clock is fixed at a time, or freed.
void HostServer::advance_clock(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // This form needs unixMs as the only key. A body that has both keys has size 2 and goes on to
  // the second form, where advanceSeconds is applied and unixMs has no effect.
  if (body.is_object() && body.size() == 1 && body.contains("unixMs")) {
    const auto& unix_ms = body["unixMs"];
    if (!unix_ms.is_null() && !unix_ms.is_number_integer()) {
      return bad_request(response, "expected {\"unixMs\": a whole number or null}");
    }
    // Null becomes an empty optional, which frees the clock. A number fixes it at that many
    // milliseconds, so {"unixMs": 5000} stands for five seconds after the epoch.
    base::set_test_wall_clock(unix_ms.is_null() ? std::nullopt : std::optional(unix_ms.get<std::int64_t>()));
    response.status = 204;
    return;
  }
  const auto seconds = body.is_object() ? body.find("advanceSeconds") : body.end();
  // Zero is accepted and moves nothing; -1 and 1.5 are refused. The type is tested before the
  // value is read, because get would throw on a text.
  if (!body.is_object() || seconds == body.end() || !seconds->is_number_integer() || seconds->get<std::int64_t>() < 0) {
    return bad_request(response, "expected {\"advanceSeconds\": a whole number >= 0}");
  }
  app_->account_clock()->advance(seconds->get<std::int64_t>());
  response.status = 204;
}

// Control section: the answers of the next save dialogs, in order.
namespace {

// A path as a dialog answers one: absolute, and with no "." or ".." in it, so
// that it names the file it reads as.
bool chosen_path(const std::string& text) {
  // "/docs/cv.pdf" passes, "docs/cv.pdf" fails as relative, and "/docs/../cv.pdf" fails on its
  // middle part. Whole parts are compared, so "/docs/a..b" passes. A NUL is refused because the
  // system's file calls end a name there and would open another file than the text shows.
  const std::filesystem::path path(text);
  if (!path.is_absolute() || text.find('\0') != std::string::npos) return false;
  return std::none_of(path.begin(), path.end(), [](const auto& part) { return part == "." || part == ".."; });
}

// [{"path": "/abs"} | {"cancel": true} | {"uri": "…"}]: the answers of the next file dialogs.
std::optional<std::vector<platform::FileChoice>> file_dialog_answers(const std::string& text) {
  const auto body = nlohmann::json::parse(text, nullptr, false);
  // An entry must have exactly one key. A path that chosen_path refuses falls through the other
  // two tests, which cannot match then, and ends as no answer. For a uri only the outcome is kept
  // and its text is dropped.
  const auto one = [](const nlohmann::json& entry) -> std::optional<platform::FileChoice> {
    using Outcome = platform::FileChoice::Outcome;
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    if (auto path = entry.find("path");
        path != entry.end() && path->is_string() && chosen_path(path->get<std::string>())) {
      return platform::FileChoice{Outcome::Path, path->get<std::string>()};
    }
    if (auto cancel = entry.find("cancel"); cancel != entry.end() && *cancel == true) {
      return platform::FileChoice{Outcome::Cancelled, ""};
    }
    if (auto uri = entry.find("uri"); uri != entry.end() && uri->is_string()) {
      return platform::FileChoice{Outcome::NotAPath, ""};
    }
    return std::nullopt;
  };
  if (!body.is_array()) return std::nullopt;
  std::vector<platform::FileChoice> answers;
  for (const auto& entry : body) {
    auto answer = one(entry);
    // One bad entry refuses the whole list, so the callers never queue the first part of a faulty
    // request.
    if (!answer) return std::nullopt;
    answers.push_back(std::move(*answer));
  }
  return answers;
}

constexpr const char* kFileAnswersShape = "expected an array of {path}, {cancel: true} or {uri}";

}  // namespace

void HostServer::script_screen(const httplib::Request& request, httplib::Response& response) {
  // The script is parsed completely before the screen is touched, so a request answered with 400
  // leaves the earlier script in place.
  auto script = parse_screen_script(request.body);
  if (!script) return bad_request(response, script.error().c_str());
  app_->memory().screen->script(std::move(*script));
  response.status = 204;
}

void HostServer::queue_save_answers(const httplib::Request& request, httplib::Response& response) {
  auto answers = file_dialog_answers(request.body);
  if (!answers) return bad_request(response, kFileAnswersShape);
  // Save and open dialogs have separate queues. An answer queued here is not used up by an open
  // dialog that happens to come first.
  for (auto& answer : *answers) app_->memory().dialogs.queue_save_answer(std::move(answer));
  response.status = 204;
}

void HostServer::queue_open_answers(const httplib::Request& request, httplib::Response& response) {
  auto answers = file_dialog_answers(request.body);
  if (!answers) return bad_request(response, kFileAnswersShape);
  for (auto& answer : *answers) app_->memory().dialogs.queue_open_answer(std::move(answer));
  response.status = 204;
}

// Control section: every open dialog asked for, oldest first.
void HostServer::list_open_requests(httplib::Response& response) {
  // The ordered JSON type keeps keys in the order they are written here, whereas nlohmann::json
  // would sort them by name.
  auto requests = nlohmann::ordered_json::array();
  for (const auto& request : app_->memory().dialogs.open_requests()) {
    requests.push_back({{"title", request.texts.title},
                        {"window", request.window},
                        {"filter", {{"name", request.filter.name}, {"extensions", request.filter.extensions}}}});
  }
  response.set_content(requests.dump(), kJson);
}

// A drop is first handled as the window's file-drop event (the résumé grant),
// then every kind reaches the window's page as the framework's drag-drop event.
void HostServer::drag_and_drop(const httplib::Request& request, httplib::Response& response) {
  constexpr const char* kShape =
      "expected {\"window\", \"type\": \"enter\"|\"over\"|\"drop\"|\"leave\", \"paths\"?: [text], "
      "\"position\"?: {x, y}}";
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("window") || !body["window"].is_string() || !body.contains("type") ||
      !body["type"].is_string()) {
    return bad_request(response, kShape);
  }
  const auto label = body["window"].get<std::string>();
  const auto type = body["type"].get<std::string>();
  if (type != "enter" && type != "over" && type != "drop" && type != "leave") return bad_request(response, kShape);
  // Used when the request names no position, so that an enter, over or drop event still carries
  // one.
  nlohmann::ordered_json position{{"x", 0}, {"y", 0}};
  if (auto given = body.find("position"); given != body.end()) {
    if (!given->is_object() || !(*given)["x"].is_number() || !(*given)["y"].is_number()) {
      return bad_request(response, kShape);
    }
    position = {{"x", (*given)["x"]}, {"y", (*given)["y"]}};
  }
  // The paths are checked whatever the type is, but they are used only for a drop. One element
  // that is not a text refuses the request before anything has happened.
  std::vector<std::filesystem::path> paths;
  if (auto given = body.find("paths"); given != body.end()) {
    if (!given->is_array()) return bad_request(response, kShape);
    for (const auto& path : *given) {
      if (!path.is_string()) return bad_request(response, kShape);
      paths.emplace_back(path.get<std::string>());
    }
  }
  auto& windows = app_->memory().windows;
  // Looked up after the whole body has been checked, so a malformed request gets 400 even when its
  // label is unknown as well.
  if (!windows.memory_window(label)) {
    response.status = 404;
    response.set_content("no window with that label", kText);
    return;
  }
  nlohmann::ordered_json event{{"type", type}};
  // The list for the event is built first, because drop_files takes the paths away. drop_files in
  // turn comes before the publish below, so the drop has been handed to the window by the time the
  // page hears of it and acts on the paths.
  if (type == "drop") {
    auto listed = nlohmann::ordered_json::array();
    for (const auto& path : paths) listed.push_back(path.string());
    event["paths"] = std::move(listed);
    windows.drop_files(label, std::move(paths));
  }
  // A pointer that has left the window has no position in it, so this event carries its type
  // alone.
  if (type != "leave") event["position"] = std::move(position);
  // The label addresses the event to the page of this window; the move and resize events in
  // move_window are sent the same way.
  app_->events().publish("window:drag-drop", event, label);
  response.status = 204;
}

// Runs retrieval as the answer generation does (stored documents by id) or
// over the documents given; the passages, or 422 with the error.
void HostServer::retrieve(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("query") || !body["query"].is_string()) {
    return bad_request(response, "expected {\"profileId\", \"documentIds\", \"query\"} or {\"documents\", \"query\"}");
  }
  const auto query = body["query"].get<std::string>();
  const auto answer = [&](const std::vector<knowledge::RetrievedPassage>& passages) {
    response.set_content(records::to_ordered_value(passages).dump(), kJson);
  };
  // Given documents win: when this key is present, documentIds and profileId are not looked at and
  // no database is needed.
  if (body.contains("documents")) {
    auto documents = records::from_value<std::vector<knowledge::KnowledgeDocument>>(body["documents"]);
    if (!documents) {
      response.status = 400;
      response.set_content("documents are not knowledge documents: " + documents.error().message, kText);
      return;
    }
    return answer(knowledge::retrieve_passages(*documents, query));
  }
  auto ids = records::from_value<std::vector<std::string>>(body.value("documentIds", nlohmann::json()));
  // A missing profileId reads as null, and both mean that no profile is given to the retrieval.
  const auto profile = body.value("profileId", nlohmann::json());
  if (!ids || !(profile.is_null() || profile.is_string())) {
    return bad_request(response, "documentIds must be texts and profileId a text or null");
  }
  // The database is found by its type among the app's registered states. The 409 tells a client
  // that its request was well formed but the host has no database to search.
  auto db = app_->states().find<db::DbRepo>();
  if (!db) {
    response.status = 409;
    response.set_content("no database", kText);
    return;
  }
  const auto profile_id = profile.is_string() ? std::optional<std::string>(profile.get<std::string>()) : std::nullopt;
  auto passages = knowledge::retrieve_selected_passages(*db, profile_id, *ids, query);
  if (!passages) {
    response.status = 422;
    response.set_content(lib::app_error_json(passages.error()).dump(), kJson);
    return;
  }
  answer(*passages);
}

// Control section: every save dialog asked for, oldest first.
void HostServer::list_save_requests(httplib::Response& response) {
  auto requests = nlohmann::ordered_json::array();
  for (const auto& request : app_->memory().dialogs.save_requests()) {
    // A save dialog can offer several file types and so lists an array of filters. An open dialog
    // has one, which list_open_requests reports as a single object.
    auto filters = nlohmann::ordered_json::array();
    for (const auto& filter : request.filters)
      filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    requests.push_back({{"title", request.texts.title},
                        {"window", request.window},
                        {"filters", filters},
                        {"proposedName", request.proposed_name}});
  }
  response.set_content(requests.dump(), kJson);
}

// Control section: the tray as the desktop shows it, or 404 before it exists.
void HostServer::show_tray(httplib::Response& response) {
  const auto spec = app_->memory().tray.spec();
  // Without a tray the status is the whole answer. A client should look at it before it parses a
  // body.
  if (!spec) {
    response.status = 404;
    return;
  }
  auto items = nlohmann::ordered_json::array();
  for (const auto& item : spec->items) items.push_back({{"id", item.id}, {"text", item.text}});
  response.set_content(nlohmann::ordered_json{{"tooltip", spec->tooltip}, {"items", items}}.dump(), kJson);
}

// Control section: the desktop notifications shown, oldest first.
void HostServer::list_notifications(httplib::Response& response) {
  auto sent = nlohmann::ordered_json::array();
  for (const auto& each : app_->memory().notifications.sent())
    sent.push_back({{"title", each.title}, {"body", each.body}});
  response.set_content(sent.dump(), kJson);
}

// Control section: later notifications fail with the text (or, null, show),
// each after the delay.
void HostServer::set_notifications(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const auto fail = body.is_object() ? body.find("fail") : body.end();
  const auto delay = body.is_object() ? body.find("delayMs") : body.end();
  // Both keys are required, so each call sets the full behaviour: {"fail": null, "delayMs": 0}
  // goes back to showing at once. A missing "fail" is an error and is not taken as null. The delay
  // must be unsigned, so -1 is refused.
  if (!body.is_object() || fail == body.end() || !(fail->is_string() || fail->is_null()) || delay == body.end() ||
      !delay->is_number_unsigned()) {
    return bad_request(response, "expected {\"fail\": text or null, \"delayMs\": N}");
  }
  auto& notifications = app_->memory().notifications;
  notifications.fail_with(fail->is_null() ? std::nullopt : std::optional(fail->get<std::string>()));
  notifications.delay_by(std::chrono::milliseconds(delay->get<std::uint64_t>()));
  response.status = 204;
}

// Control section: one reminder check now; answered once its events are out.
void HostServer::check_reminders(httplib::Response& response) {
  auto reminders = app_->states().find<reminders::ReminderState>();
  // A host without a registered reminder state gets the same 409 as one whose scheduler refuses
  // the check.
  if (!reminders || !reminders->check_now()) {
    response.status = 409;
    response.set_content("the reminder scheduler has ended", kText);
    return;
  }
  response.status = 204;
}

// Control section: the addresses handed to the launcher, oldest first.
void HostServer::list_launched(httplib::Response& response) {
  response.set_content(nlohmann::json(app_->memory().launcher->opened()).dump(), kJson);
}

// Control section: later opens fail with the text, or (null) succeed.
void HostServer::set_launcher(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const auto failure = body.is_object() ? body.find("failWith") : body.end();
  // The key must be present even to clear the failure: {"failWith": null} makes opens succeed
  // again, while {} is answered with 400.
  if (!body.is_object() || failure == body.end() || !(failure->is_string() || failure->is_null())) {
    return bad_request(response, "expected {\"failWith\": text or null}");
  }
  app_->memory().launcher->fail_with(failure->is_null() ? std::nullopt
                                                        : std::optional<std::string>(failure->get<std::string>()));
  response.status = 204;
}

// Control section: the time limits of later analyses and researches, in ms.
void HostServer::set_limits(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // Accepts 1 to 2147483647, the largest 32-bit signed number. 0, -5 and 1.5 are refused, and the
  // type test comes first so that get does not throw on a text.
  const auto whole = [](const nlohmann::json& value) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() >= 1 &&
           value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  };
  // All entries are checked before the first limit is stored, so a bad one cannot leave the others
  // half applied. An unknown key also makes the request invalid, which catches a misspelt name. An
  // empty object is valid and changes nothing.
  bool valid = body.is_object();
  if (valid) {
    for (const auto& [key, value] : body.items()) {
      const bool known = key == "jobAnalysisMs" || key == "companyResearchMs" || key == "researchRequestMs";
      if (!known || !whole(value)) valid = false;
    }
  }
  if (!valid) {
    return bad_request(
        response,
        "expected {\"jobAnalysisMs\"?, \"companyResearchMs\"?, \"researchRequestMs\"?} as whole numbers >= 1");
  }
  if (body.contains("jobAnalysisMs")) {
    // A limit is stored only when the state it belongs to is registered. The answer is 204 either
    // way, so it confirms the request and not that a limit was in use.
    if (auto work = app_->states().find<job_analysis::AnalysisWork>())
      work->limit_ms = body["jobAnalysisMs"].get<std::int64_t>();
  }
  if (auto research = app_->states().find<research::ResearchState>()) {
    if (body.contains("companyResearchMs")) research->limit_ms = body["companyResearchMs"].get<std::int64_t>();
    if (body.contains("researchRequestMs")) research->request_limit_ms = body["researchRequestMs"].get<std::int64_t>();
  }
  response.status = 204;
}

// Control section: the setup programs handed to the installer, oldest first.
void HostServer::list_installer_starts(httplib::Response& response) {
  auto starts = nlohmann::json::array();
  // The path is turned into a text explicitly, so the JSON holds the file name as the installer
  // was given it.
  for (const auto& start : app_->memory().update_installer->starts()) {
    starts.push_back({{"file", start.file.string()}, {"installMode", start.install_mode}});
  }
  response.set_content(starts.dump(), kJson);
}

// Control section: later starts are refused with the text, or (null) accepted.
void HostServer::set_installer(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const auto failure = body.is_object() ? body.find("failWith") : body.end();
  if (!body.is_object() || failure == body.end() || !(failure->is_string() || failure->is_null())) {
    return bad_request(response, "expected {\"failWith\": text or null}");
  }
  // Works as set_launcher does, but for the installer: the text stays in force for later starts
  // until another request replaces or clears it.
  app_->memory().update_installer->fail_with(
      failure->is_null() ? std::nullopt : std::optional<std::string>(failure->get<std::string>()));
  response.status = 204;
}

// Control section: one entry of the in-memory credential store, read, written
// (the body is the secret) or removed, without failure injection.
void HostServer::credential(const httplib::Request& request, httplib::Response& response) {
  const auto service = request.get_param_value("service");
  const auto user = request.get_param_value("user");
  // An absent parameter reads as an empty text above, so only has_param can tell a forgotten one
  // from one that was left empty.
  if (!request.has_param("service") || !request.has_param("user")) {
    return bad_request(response, "expected ?service=S&user=U");
  }
  auto& store = *app_->memory().credentials;
  if (request.method == "GET") {
    // Reads what the store holds rather than going through its read operation, so a read failure
    // set by fail_credential does not show here.
    const auto secret = store.stored(service, user);
    if (!secret) {
      response.status = 404;
      return;
    }
    response.set_content(*secret, "application/octet-stream");
    return;
  }
  // The entry is looked up before the failures are cleared, so removing an absent entry answers
  // 404 and leaves its injected failures in force.
  if (request.method == "DELETE" && !store.stored(service, user)) {
    response.status = 404;
    return;
  }
  // Failures set for this entry would make the call below fail too. Clearing them is lasting:
  // after a PUT or DELETE here a test has to ask fail_credential again for write or remove
  // failures. A read failure stays in force.
  store.stop_failing(platform::MemoryCredentialStore::Operation::Write, service, user);
  store.stop_failing(platform::MemoryCredentialStore::Operation::Remove, service, user);
  // Three methods are routed here and GET has returned above, so what is not a PUT is a DELETE.
  const bool done = request.method == "PUT" ? store.write(service, user, request.body).has_value()
                                            : store.remove(service, user).has_value();
  response.status = done ? 204 : 500;
}

// Control section: an operation on one entry fails from now on with the text, or
// (null) works again.
void HostServer::fail_credential(const httplib::Request& request, httplib::Response& response) {
  using Operation = platform::MemoryCredentialStore::Operation;
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // The short circuit matters: body[key] on a const value must not be used for a key that is
  // missing, so contains is asked first.
  const auto text = [&](const char* key) { return body.is_object() && body.contains(key) && body[key].is_string(); };
  const auto message = body.is_object() ? body.find("message") : body.end();
  if (!text("service") || !text("user") || !text("operation") || message == body.end() ||
      !(message->is_string() || message->is_null())) {
    return bad_request(response, "expected {service, user, operation, message}");
  }
  const auto name = body["operation"].get<std::string>();
  // Stays empty for a name that matches none of the three, which the check below turns into a 400.
  std::optional<Operation> operation;
  if (name == "read") operation = Operation::Read;
  if (name == "write") operation = Operation::Write;
  if (name == "remove") operation = Operation::Remove;
  if (!operation) return bad_request(response, "operation is read, write or remove");
  auto& store = *app_->memory().credentials;
  const auto service = body["service"].get<std::string>();
  const auto user = body["user"].get<std::string>();
  if (message->is_null()) {
    // Clears the failure of this one operation on this one entry; the entry's other operations
    // keep theirs.
    store.stop_failing(*operation, service, user);
  } else {
    store.fail(*operation, service, user, message->get<std::string>());
  }
  response.status = 204;
}

// Control section: the native prompts asked so far.
void HostServer::list_prompts(httplib::Response& response) {
  nlohmann::json asked = nlohmann::json::array();
  for (const auto& each : app_->memory().prompt->asked()) {
    // The buttons are listed with cancel first and then ok, so a test can tell them apart by
    // position.
    asked.push_back(
        {{"caption", each.caption}, {"message", each.message}, {"buttons", {each.cancel_label, each.ok_label}}});
  }
  response.set_content(asked.dump(), kJson);
}

// Control section: a global shortcut pressed or released, as the system would report it.
void HostServer::fire_shortcut(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("combo") || !body["combo"].is_string() || !body.contains("pressed") ||
      !body["pressed"].is_boolean()) {
    response.status = 400;
    response.set_content("expected {\"combo\": text, \"pressed\": boolean}", kText);
    return;
  }
  // The text is parsed into a shortcut value before the lookup, so a combination that cannot be
  // parsed gets 400, and a valid one that nobody has registered gets 404.
  const auto shortcut = os::parse_combo(body["combo"].get<std::string>());
  if (!shortcut) {
    response.status = 400;
    response.set_content(shortcut.error(), kText);
    return;
  }
  // A press and a release are separate requests. A test of a held key sends {"pressed": true} and
  // later the same combination with false.
  const auto state = body["pressed"].get<bool>() ? platform::ShortcutState::Pressed : platform::ShortcutState::Released;
  if (!app_->memory().shortcuts.fire(*shortcut, state)) {
    response.status = 404;
    response.set_content("the shortcut is not registered", kText);
    return;
  }
  response.status = 204;
}

// Control section: another program holds the combination, so registering it fails from now on.
void HostServer::hold_shortcut_elsewhere(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("combo") || !body["combo"].is_string()) {
    return bad_request(response, "expected {\"combo\": text}");
  }
  const auto shortcut = os::parse_combo(body["combo"].get<std::string>());
  if (!shortcut) return bad_request(response, shortcut.error().c_str());
  // Takes the parsed shortcut, as fire_shortcut does, so both handlers agree on which combination
  // a text means.
  app_->memory().shortcuts.hold_elsewhere(*shortcut);
  response.status = 204;
}

// Control section: the user presses a window's close button, on the UI thread as the desktop would.
void HostServer::close_window(const httplib::Request& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("label") || !body["label"].is_string()) {
    return bad_request(response, "expected {\"label\": text}");
  }
  const auto label = body["label"].get<std::string>();
  auto& windows = app_->memory().windows;
  if (!windows.memory_window(label)) {
    response.status = 404;
    response.set_content("no window with that label", kText);
    return;
  }
  // The task owns a copy of the label, because this handler may return before the task runs. The
  // 204 therefore means that the close was queued, not that the window is gone. list_windows waits
  // for earlier UI work, so a request there afterwards sees the result.
  windows.ui().post([&windows, label] { (void)windows.request_close(label); });
  response.status = 204;
}

namespace {

// Exactly two whole numbers. They may be negative, as a window or monitor to the left of the main
// monitor has a negative x. {"x": -1920, "y": 0} passes; a third key or 0.5 does not.
bool is_point(const nlohmann::json& value) {
  return value.is_object() && value.size() == 2 && value.contains("x") && value["x"].is_number_integer() &&
         value.contains("y") && value["y"].is_number_integer();
}

// Like is_point, but the numbers must be unsigned: a width of -1 is refused here, before it could
// be read as a very large one.
bool is_size(const nlohmann::json& value) {
  return value.is_object() && value.size() == 2 && value.contains("width") && value["width"].is_number_unsigned() &&
         value.contains("height") && value["height"].is_number_unsigned();
}

// Keys beyond the four needed are allowed here, unlike in a point or a size. The scale factor may
// be a fraction such as 1.25 but must be above zero, and it is read only after its type has been
// tested.
bool is_monitor(const nlohmann::json& value) {
  return value.is_object() && value.contains("name") && value["name"].is_string() && value.contains("scaleFactor") &&
         value["scaleFactor"].is_number() && value["scaleFactor"].get<double>() > 0 && value.contains("position") &&
         is_point(value["position"]) && value.contains("size") && is_size(value["size"]);
}

}  // namespace

// The user moves or resizes a window, or drags it onto another monitor; the
// page of that window hears "window:moved" / "window:resized" as the window
// framework reports them, in physical pixels.
void HostServer::move_window(const httplib::Request& request, httplib::Response& response) {
  const std::string label = request.matches[1];
  const auto window = app_->memory().windows.memory_window(label);
  if (!window) {
    response.status = 404;
    response.set_content("no window with that label", kText);
    return;
  }
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // Each key must be a known one with a valid value, and an empty object is refused because it
  // would change nothing. After this check the code below can read the fields without testing them
  // again.
  const bool valid = body.is_object() && !body.empty() && std::ranges::all_of(body.items(), [](const auto& item) {
                       const auto& [key, value] = item;
                       return (key == "position" && is_point(value)) || (key == "size" && is_size(value)) ||
                              (key == "monitor" && is_monitor(value));
                     });
  if (!valid) {
    return bad_request(response,
                       "expected {\"position\"?: {x, y}, \"size\"?: {width, height}, "
                       "\"monitor\"?: {name, scaleFactor, position, size}}");
  }
  // The monitor is set first, so the new size and position are applied to a window that is already
  // on it. The same rectangle serves for both areas of the Monitor, so no part of the screen is
  // set aside.
  if (body.contains("monitor")) {
    const auto& m = body["monitor"];
    const platform::Rect area{{m["position"]["x"].get<std::int32_t>(), m["position"]["y"].get<std::int32_t>()},
                              {m["size"]["width"].get<std::uint32_t>(), m["size"]["height"].get<std::uint32_t>()}};
    window->set_monitor(platform::Monitor{m["name"].get<std::string>(), area, area, m["scaleFactor"].get<double>()});
  }
  if (body.contains("size")) {
    (void)window->set_size({body["size"]["width"].get<std::uint32_t>(), body["size"]["height"].get<std::uint32_t>()});
    // The event carries the size read back from the window, not the one in the request, so the
    // page hears what the window really has.
    const auto size = window->state().size;
    app_->events().publish("window:resized", nlohmann::ordered_json{{"width", size.width}, {"height", size.height}},
                           label);
  }
  // A change of monitor alone is reported as a move too, with the position the window has then.
  // When the request gives both, the page still gets a single moved event, after the position is
  // set.
  if (body.contains("position") || body.contains("monitor")) {
    if (body.contains("position")) {
      (void)window->set_position(
          {body["position"]["x"].get<std::int32_t>(), body["position"]["y"].get<std::int32_t>()});
    }
    const auto position = window->state().position;
    app_->events().publish("window:moved", nlohmann::ordered_json{{"x", position.x}, {"y", position.y}}, label);
  }
  response.status = 204;
}

// The embedded pages, each with the bootstrap before its own scripts.
void HostServer::serve_page(const httplib::Request& request, httplib::Response& response) {
  // The policy is built for each request from the origin that bind stored, so it names the port in
  // use.
  auto served = lib::serve_page(lib::embedded_page_table(), host_policy(origin_), request.path);
  if (!served) {
    response.status = 404;
    response.set_content(served.error(), kText);
    return;
  }
  // Only what comes with a policy gets the bootstrap; other files, such as scripts and images, go
  // out unchanged.
  if (served->csp) {
    const auto head = served->body.find("<head>");
    const std::string bootstrap =
        "<script src=\"/__parlune/bootstrap.js?window=" + window_of_page(served->path) + "\"></script>";
    // The 6 is the length of "<head>": a tag found at 15 puts the script at 21, right behind it. A
    // page without the tag gets the script at its very start. A head tag written with attributes
    // is not found by this search.
    served->body.insert(head == std::string::npos ? 0 : head + 6, bootstrap);
    response.set_header("Content-Security-Policy", *served->csp);
  }
  response.set_content(std::move(served->body), served->content_type);
}

void HostServer::serve_bootstrap(const httplib::Request& request, httplib::Response& response) {
  const std::string window = request.get_param_value("window");
  // Only a listed label goes on into the script, and a missing parameter reads as an empty text
  // and is refused.
  if (!known_window(window)) {
    response.status = 400;
    response.set_content("unknown window label", kText);
    return;
  }
  // The page's own calls are built from these values: the endpoint and token for its requests, and
  // the label to name its window.
  const nlohmann::ordered_json config{{"endpoint", origin_},
                                      {"token", token_},
                                      {"label", window},
                                      {"platform", platform::platform_facts(app_->desktop().windows)}};
  // The dumped JSON is used directly as a JavaScript expression, with quotes inside texts already
  // escaped. Object.freeze keeps page code from replacing the entries, though it does not reach
  // into nested objects.
  response.set_content("window.__PARLUNE_IPC__ = Object.freeze(" + config.dump() + ");\n", "text/javascript");
}

// 32 random bytes become 64 lowercase hex digits, which is the form HostProcess expects in the
// listening line. A change of length or case here has to be made in its pattern as well.
Result<std::string, std::string> random_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return unexpected(std::string("the random generator failed"));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    // The high four bits come first: the byte 0xA7 gives 'a' and then '7'. The byte is unsigned,
    // so the shift yields 0 to 15 and stays inside the table.
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0F];
  }
  return token;
}

}  // namespace parlune::host
