// What a caller asks the HTTP client to send: method, URL, headers, a body of
// bytes or a multipart form, and the limits of this one exchange.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/arrival_deadline.h"
#include "net/http_headers.h"

namespace parlune::net {

enum class Method { Get, Post };

// Each limit left empty takes the client's; a client limit left empty means none.
struct Timeouts {
  // Name resolution, TCP and TLS set-up.
  std::optional<std::chrono::milliseconds> connect{};
  // From the start of the request until the last byte of the response body.
  std::optional<std::chrono::milliseconds> total{};
  // Longest stretch with no byte sent or received.
  std::optional<std::chrono::milliseconds> inactivity{};
};

struct FormField {
  std::string name{};
  std::string value{};
};

struct FormFile {
  std::string name{};
  std::string file_name{};
  std::string content_type{};  // empty: chosen by the transport
  std::string data{};
};

// A multipart/form-data body; parts go out in the order they were added.
struct MultipartForm {
  std::vector<std::variant<FormField, FormFile>> parts{};

  MultipartForm& text(std::string name, std::string value) {
    parts.emplace_back(FormField{std::move(name), std::move(value)});
    return *this;
  }
  MultipartForm& file(std::string name, std::string file_name, std::string content_type, std::string data) {
    parts.emplace_back(FormFile{std::move(name), std::move(file_name), std::move(content_type), std::move(data)});
    return *this;
  }
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Request {
  Method method = Method::Get;
  std::string url{};
  Headers headers{};
  // Bytes go out as given (the caller sets Content-Type); a shared buffer goes
  // out without being copied; a form sets its own.
  std::variant<std::monostate, std::string, SharedBytes, MultipartForm> body{};
  Timeouts timeouts{};
  // The response body may hold at most this many bytes; one more fails the request.
  std::optional<std::size_t> max_body_bytes{};
  // Fails the exchange when it passes before the handler marks the arrival;
  // owned by the caller and kept alive until the exchange has returned.
  ArrivalDeadline* arrival = nullptr;
  // The request spends something the server keeps no second time (a one-time
  // code, a grant): it goes on a new connection and is never sent again.
  bool once = false;
};

}  // namespace parlune::net
