// A loopback HTTPS stand-in for the managed account and AI service. It plays
// the service (e-mail codes, token answers, refreshes, /v1/me, sign-out, the
// feature switches, the consent record, streamed answers and transcripts)
// unless the test scripts the next answer of a path (any status, body, size,
// content type, cut off or held open); every request is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/account_state.h"
#include "support/fake_ai_server.h"

namespace parlune::test {

inline constexpr std::string_view kManagedUserId = "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b";

// A completed responses-form research: one search, one cited https source.
nlohmann::json default_research_answer();

class FakeManagedService {
 public:
  FakeManagedService();

  const std::string& origin() { return server_.peer().origin(); }
  const std::string& certificate_pem() { return server_.peer().certificate_pem(); }
  FakeAiServer& scripted() { return server_; }
  void answer(std::string_view path, FakeAnswer answer) { server_.answer(path, std::move(answer)); }

  std::vector<PeerRequest> requests(std::string_view path) const { return server_.requests(path); }
  std::vector<PeerRequest> all_requests() { return server_.peer().requests(); }

  // The played service's state; change it before the requests that read it.
  struct State {
    std::string code = "123456";  // the one e-mail code /v1/auth/verify accepts
    std::string user_id{kManagedUserId};
    std::string answered_email{};  // empty: the address the code was asked for
    std::uint32_t expires_in = 3600;
    nlohmann::json capabilities = {
        {"authEnabled", true}, {"aiEnabled", true}, {"visionEnabled", true}, {"researchEnabled", true}};
    nlohmann::json privacy = {{"version", "2026-11-03"}, {"accepted", true}, {"sharing", false}, {"sharedCount", 0}};
    std::vector<std::string> answer_pieces = {"Halo", " dunia"};
    std::string transcript = "Saya siap memulai wawancara.";
    // The research answer in the responses form, as the service relays it.
    nlohmann::json research = default_research_answer();
    nlohmann::json tutorials = nlohmann::json::array();
    nlohmann::json social = {{"discord", "https://discord.gg/parlune"},
                             {"whatsapp", "https://chat.whatsapp.com/parlune"},
                             {"telegram", "https://t.me/parlune"}};
    nlohmann::json curated_questions = nlohmann::json::array();
    std::vector<nlohmann::json> shares{};  // the bodies of accepted shares, oldest first
  };
  State& state() { return state_; }

  // A token answer for the address as the service writes it.
  nlohmann::json auth_session(std::string_view email);
  // The credential-store text of a sign-in this service knows, as the program
  // stores it after a sign-in (for seeding a signed-in program).
  std::string stored_session(std::string_view email);

  // The access tokens handed out so far, oldest first.
  std::vector<std::string> access_tokens() const;

  // A staff answer on the ticket: a message by "admin", the ticket waiting on
  // the user, one more unread message.
  void admin_reply(std::string_view ticket_id, std::string_view body);

 private:
  void serve(const PeerRequest& request, httplib::Response& response);
  void serve_support(const PeerRequest& request, const std::string& user, httplib::Response& response);
  void serve_privacy_change(const PeerRequest& request, httplib::Response& response);
  std::optional<std::string> user_of(const PeerRequest& request) const;

  struct Ticket {
    std::string owner;
    std::string request_id;
    nlohmann::json ticket;
    nlohmann::json messages = nlohmann::json::array();
  };
  nlohmann::json detail_of(const Ticket& ticket) const;

  FakeAiServer server_{HttpPeer::Scheme::Https};
  State state_{};
  mutable std::mutex mutex_;
  std::uint64_t issued_ = 0;
  std::vector<std::string> access_tokens_;
  std::map<std::string, std::string> token_users_;  // access token → the user it was issued to
  std::vector<Ticket> tickets_;
  std::uint64_t clock_ = 0;  // makes each time text the fake writes a new one
  std::set<std::string> refresh_tokens_;
  std::string last_email_;
};

// A first base class of a fixture whose members reach the service: it is made
// before them and stops after them, so the peer never waits out the open
// connections of a client that is still alive.
struct WithManagedService {
  FakeManagedService service;
};

// Account settings facing the service: its origin and certificate, the store
// and the clock given, and limits of the test's choosing.
account::AccountSettings managed_settings(FakeManagedService& service,
                                          std::shared_ptr<platform::CredentialStore> credentials,
                                          std::shared_ptr<const account::WallClock> clock,
                                          account::AccountLimits limits = {});

// An account state over the store, which now holds a sign-in this service
// knows, on the system's wall clock.
std::shared_ptr<account::AccountState> signed_in_account(FakeManagedService& service,
                                                         std::shared_ptr<platform::CredentialStore> credentials,
                                                         std::string_view email = "rina@example.com");

// {"error": code}, with the status.
FakeAnswer managed_error(int status, std::string_view code);

}  // namespace parlune::test
