/*
 * Plays scripted HTTP requests over raw sockets against the callback address found in an opened
 * URI. open_uri() works out the port and the state, fills them into a copy of the script and
 * leaves the sending to a thread. That thread collects replies and held connections under the
 * mutex. replies() and the destructor join the threads before they use the results.
 */
#include "support/fake_browser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

namespace parlune::test {
namespace {

// The reply; a held connection's descriptor goes to `held` instead.
std::string exchange(int port, const BrowserRequest& request, std::vector<int>& held) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return "connect failed";
  }
  const auto& text = request.text;
  // A split request goes out as two halves, so 101 bytes are sent as 50 and 51.
  const std::size_t first = request.split ? text.size() / 2 : text.size();
  (void)!::send(fd, text.data(), first, MSG_NOSIGNAL);
  if (first < text.size()) (void)!::send(fd, text.data() + first, text.size() - first, MSG_NOSIGNAL);
  if (request.hold) {
    held.push_back(fd);
    return "";
  }
  if (request.reset) {
    // Lingering for zero seconds makes close() reset the connection instead of ending it in order.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    ::close(fd);
    return "";
  }
  std::string reply;
  char buffer[512];
  // A reply ends where the server closes the connection or an error occurs; no Content-Length is
  // looked at.
  for (;;) {
    const auto got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return reply;
}

}  // namespace

std::string callback_request(std::string_view query, std::string_view path) {
  return "GET " + std::string(path) + "?" + std::string(query) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: FakeBrowser\r\nAccept: text/html\r\n\r\n";
}

FakeBrowser::~FakeBrowser() {
  // The threads add to held_, so they must end before its descriptors are closed.
  for (auto& player : players_) player.join();
  for (const int fd : held_) ::close(fd);
}

Result<void, std::string> FakeBrowser::open_uri(std::string_view uri) {
  {
    std::lock_guard lock(mutex_);
    opened_.emplace_back(uri);
  }
  // The address is already recorded, so opened() lists failed attempts too.
  if (failure_) return unexpected(*failure_);
  const std::string text(uri);
  const auto query = text.substr(text.find('?') + 1);
  httplib::Params params;
  httplib::detail::parse_query_text(query, params);
  const auto redirect = params.find("redirect_to")->second;  // http://127.0.0.1:PORT/auth/callback?state=S
  // The last colon stands before the port, and stoi stops at the slash after the digits.
  const int port = std::stoi(redirect.substr(redirect.rfind(':') + 1));
  const auto state = redirect.substr(redirect.find("state=") + 6);
  // A copy, so the script keeps its "{state}" marks for the next address.
  auto script = script_;
  for (auto& request : script) {
    for (auto at = request.text.find("{state}"); at != std::string::npos; at = request.text.find("{state}")) {
      request.text.replace(at, 7, state);
    }
  }
  players_.emplace_back([this, port, script = std::move(script)] {
    for (const auto& request : script) {
      std::vector<int> held;
      auto reply = exchange(port, request, held);
      std::lock_guard lock(mutex_);
      held_.insert(held_.end(), held.begin(), held.end());
      if (!request.hold && !request.reset) replies_.push_back(std::move(reply));
    }
  });
  return {};
}

std::vector<std::string> FakeBrowser::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<std::string> FakeBrowser::replies() {
  for (auto& player : players_) player.join();
  // A joined thread can't be joined again, so the list is emptied for the destructor and later
  // calls.
  players_.clear();
  std::lock_guard lock(mutex_);
  return replies_;
}

}  // namespace parlune::test
