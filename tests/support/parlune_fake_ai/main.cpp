// The fake AI server as a program, for page, desktop and outside tests that
// cannot hold a FakeAiServer in their own process. Answers are queued and
// requests read over HTTP on the same port:
//   POST /__fake/answer?path=P    {status, headers, contentType, pieces, end}
//   GET  /__fake/requests?path=P  [{method, path, headers, body}]
// An unqueued GET /v1/models answers 200, so a key check passes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/fake_ai_server.h"

namespace {

using parlune::test::FakeAiServer;
using parlune::test::FakeAnswer;
using parlune::test::PeerRequest;

void reply_json(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

// The nested braces build an object, not an array: "path is required" is sent as {"error":"path is
// required"}.
void refuse(httplib::Response& response, std::string_view why) { reply_json(response, 400, {{"error", why}}); }

// The answer a test queued, or nothing with why it was refused.
std::optional<FakeAnswer> read_answer(const std::string& text, std::string& why) {
  // Exceptions are turned off here, so malformed text gives a discarded value. That is not an
  // object either, and takes the same refusal as an array would.
  const auto body = nlohmann::json::parse(text, nullptr, false);
  if (!body.is_object()) {
    why = "the answer must be a JSON object";
    return std::nullopt;
  }
  FakeAnswer answer;
  // Members left out keep the defaults of FakeAnswer, so {} is a valid answer.
  for (const auto& [key, value] : body.items()) {
    // Key, type and range are tested together, so status 99 or the text "200" falls through to the
    // last branch and is refused there.
    if (key == "status" && value.is_number_integer() && value.get<int>() >= 100 && value.get<int>() <= 599) {
      answer.status = value.get<int>();
    } else if (key == "contentType" && value.is_string()) {
      answer.content_type = value.get<std::string>();
    } else if (key == "headers" && value.is_object()) {
      for (const auto& [name, header] : value.items()) {
        if (!header.is_string()) {
          why = "header values must be text";
          return std::nullopt;
        }
        answer.headers.emplace_back(name, header.get<std::string>());
      }
    } else if (key == "pieces" && value.is_array()) {
      for (const auto& piece : value) {
        if (!piece.is_string()) {
          why = "pieces must be text";
          return std::nullopt;
        }
        answer.pieces.push_back(piece.get<std::string>());
      }
    } else if (key == "end" && value.is_string() && value == "finish") {
      answer.end = FakeAnswer::End::Finish;
    } else if (key == "end" && value.is_string() && value == "drop") {
      answer.end = FakeAnswer::End::Drop;
    } else if (key == "end" && value.is_string() && value == "hold") {
      answer.end = FakeAnswer::End::Hold;
    } else {
      // Refusing unknown keys makes a misspelt member fail when it is queued, not later as a
      // puzzling answer.
      why = "unknown or malformed member: " + key;
      return std::nullopt;
    }
  }
  return answer;
}

nlohmann::json describe(const PeerRequest& request) {
  nlohmann::json headers = nlohmann::json::object();
  // The JSON object has one slot per name, so of a header sent twice only the value visited last
  // remains.
  for (const auto& [name, value] : request.headers) headers[name] = value;
  return {{"method", request.method}, {"path", request.path}, {"headers", headers}, {"body", request.body}};
}

// Gives 0 when no option is present, which lets the peer take any free port, and nothing when the
// arguments are malformed, which main turns into the usage text.
std::optional<int> read_port(int argc, char** argv) {
  if (argc == 1) return 0;
  if (argc != 3 || std::string_view(argv[1]) != "--port") return std::nullopt;
  char* end = nullptr;
  const long port = std::strtol(argv[2], &end, 10);
  // An empty argument leaves end at the terminator, just as a full number does, so it needs its
  // own test. "80x" stops at the x and is refused, and so is an explicit 0.
  if (*argv[2] == '\0' || *end != '\0' || port < 1 || port > 65535) return std::nullopt;
  return static_cast<int>(port);
}

}  // namespace

int main(int argc, char** argv) {
  const auto port = read_port(argc, argv);
  if (!port) {
    std::cerr << "usage: parlune_fake_ai [--port N]\n";
    return 2;
  }
  // Block the stop signals before any thread starts, so that only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // The optional lets construction happen inside the try block while the server itself lives until
  // main returns.
  std::optional<FakeAiServer> server;
  try {
    server.emplace(parlune::test::HttpPeer::Scheme::Http, *port);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  FakeAiServer& fake = *server;
  // The control paths are matched before the model lists. The handler keeps a reference to the
  // server, which stays valid because the server lives in main's own frame.
  fake.otherwise([&fake](const PeerRequest& request, httplib::Response& response) {
    const auto path = request.params.find("path");
    if (request.path == "/__fake/answer" && request.method == "POST") {
      // The end test must come first, since the iterator may not be dereferenced when the
      // parameter is absent.
      if (path == request.params.end() || path->second.empty()) return refuse(response, "path is required");
      std::string why;
      auto answer = read_answer(request.body, why);
      if (!answer) return refuse(response, why);
      // The queue is chosen by the path parameter, not by the path of this control request.
      fake.answer(path->second, std::move(*answer));
      response.status = 204;
    } else if (request.path == "/__fake/requests" && request.method == "GET") {
      if (path == request.params.end() || path->second.empty()) return refuse(response, "path is required");
      nlohmann::json list = nlohmann::json::array();
      for (const auto& each : fake.requests(path->second)) list.push_back(describe(each));
      reply_json(response, 200, list);
    } else if (request.method == "GET" && (request.path == "/v1/models" || request.path == "/openai/v1/models")) {
      reply_json(response, 200, {{"object", "list"}, {"data", nlohmann::json::array()}});
    } else {
      // Naming the path in the body shows which request the test forgot to script.
      response.status = 500;
      response.set_content("no scripted answer for " + request.path, "text/plain");
    }
  });
  // Printed after the handler is set, so a parent that waits for this line can queue answers at
  // once. std::endl flushes, without which the line could sit in the buffer when output is a pipe.
  std::cout << "listening " << fake.openai_origin() << std::endl;

  int received = 0;
  // Blocks until one of the two signals is pending. Returning from main then destroys the server,
  // which the default action of the signal would skip.
  sigwait(&stop_signals, &received);
  return 0;
}
