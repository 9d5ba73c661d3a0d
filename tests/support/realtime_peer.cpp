/*
 * Runs a WebSocket server as a Python child process and rebuilds what each connection brought from
 * the JSON lines the child prints. The constructor writes the key and certificate, starts the
 * child and takes its port from the first line. Afterwards both waiting methods pull lines through
 * `read_entry`, which folds them into the one record `current_` and sets `ended_`.
 * `next_connection` hands that record out and clears it, so a `wait_for_texts` before it looks at
 * the same connection.
 */
#include "support/realtime_peer.h"

#include <openssl/pem.h>

#include <cstdio>
#include <stdexcept>

namespace parlune::test {
namespace {

void write_pem(const std::filesystem::path& path, EVP_PKEY* key, X509* certificate) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("realtime peer: cannot write " + path.string());
  const bool written = key != nullptr ? PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1
                                      : PEM_write_X509(file, certificate) == 1;
  std::fclose(file);
  if (!written) throw std::runtime_error("realtime peer: PEM");
}

}  // namespace

RealtimePeer::RealtimePeer(const nlohmann::json& steps, const std::string& host) {
  const auto cert = files_.path() / "cert.pem";
  const auto key = files_.path() / "key.pem";
  write_pem(cert, nullptr, certificate_.certificate());
  write_pem(key, certificate_.key(), nullptr);
  // Debian's interpreter: another one earlier on PATH lacks Debian's packages.
  peer_.emplace(std::vector<std::string>{"/usr/bin/python3", PARLUNE_REALTIME_PEER_SCRIPT, "--cert", cert.string(),
                                         "--key", key.string(), "--host", host},
                true, nlohmann::json{{"steps", steps}}.dump());
  // Blocks until the child reports its port, so `origin_` can be used as soon as the constructor
  // returns.
  const auto line = peer_->read_line();
  const auto ready = line ? nlohmann::json::parse(*line, nullptr, false) : nlohmann::json();
  if (!ready.is_object() || !ready.contains("listening")) throw std::runtime_error("realtime peer did not start");
  origin_ = "wss://" + host + ":" + std::to_string(ready["listening"].get<int>());
}

bool RealtimePeer::read_entry(std::chrono::steady_clock::time_point deadline) {
  const auto line = peer_->read_line(deadline);
  if (!line) return false;
  const auto entry = nlohmann::json::parse(*line);
  // A path opens a new record and replaces the one held, even if nobody fetched it.
  if (entry.contains("path")) {
    current_.emplace();
    ended_ = false;
    current_->path = entry["path"];
    for (const auto& header : entry["headers"]) current_->headers.emplace_back(header[0], header[1]);
  } else if (current_ && entry.contains("text")) {
    current_->texts.push_back(entry["text"]);
  } else if (current_ && entry.contains("closed")) {
    // A code that is not a number, such as null, is recorded as 0.
    current_->close_code = entry["closed"].is_number() ? entry["closed"].get<int>() : 0;
    current_->close_frame = entry["close_frame"];
    ended_ = true;
  }
  return true;
}

bool RealtimePeer::wait_for_texts(std::size_t count) {
  while (!current_ || (current_->texts.size() < count && !ended_)) {
    if (!read_entry()) return false;
  }
  return current_->texts.size() >= count;
}

std::optional<RealtimeReceived> RealtimePeer::next_connection(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!current_ || !ended_) {
    if (!read_entry(deadline)) return std::nullopt;
  }
  auto received = std::move(current_);
  // A moved-from optional still holds a value; without the reset the next call would return an
  // emptied record at once.
  current_.reset();
  return received;
}

}  // namespace parlune::test
