/*
 * Plays the account service in memory: sign-in, tokens, privacy choices, support tickets, and the
 * managed answers, research and transcription. It sits behind a FakeAiServer as the fallback
 * handler, so an answer scripted there for a path wins over the behaviour here. serve() routes by
 * path and checks the bearer token where the route needs one; the privacy and support routes go on
 * to their own handlers. Tokens, tickets, the email and the clock are guarded by one non-recursive
 * mutex, so helpers that lock it must be called while it is free.
 */
#include "support/fake_managed_service.h"

#include "account/service_config.h"
#include "account/session_store.h"

namespace parlune::test {
namespace {

void reply_json(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

// A missing or different scheme gives an empty token, which never matches, since issued ones start
// with "access-".
std::string bearer_of(const PeerRequest& request) {
  const auto value = request.header("Authorization");
  return value.starts_with("Bearer ") ? value.substr(7) : std::string();
}

}  // namespace

// The service's own certificate is passed as the CA, so a client with these settings can verify
// its TLS connection.
account::AccountSettings managed_settings(FakeManagedService& service,
                                          std::shared_ptr<platform::CredentialStore> credentials,
                                          std::shared_ptr<const account::WallClock> clock,
                                          account::AccountLimits limits) {
  return account::AccountSettings{.config_text = account::service_config_text(service.origin()),
                                  .credentials = std::move(credentials),
                                  .clock = std::move(clock),
                                  .limits = limits,
                                  .trusted_ca_pem = service.certificate_pem()};
}

std::shared_ptr<account::AccountState> signed_in_account(FakeManagedService& service,
                                                         std::shared_ptr<platform::CredentialStore> credentials,
                                                         std::string_view email) {
  (void)credentials->write(account::kSessionService, account::kSessionUser, service.stored_session(email));
  // The stored session has to be written first, because credentials is moved away here.
  return std::make_shared<account::AccountState>(
      managed_settings(service, std::move(credentials), std::make_shared<account::SystemWallClock>()));
}

nlohmann::json default_research_answer() {
  // The indexes mark a half-open range of the text below: 0 to 7 covers "PT Maju".
  const nlohmann::json citation = {{"type", "url_citation"},
                                   {"start_index", 0},
                                   {"end_index", 7},
                                   {"url", "https://maju.example/about"},
                                   {"title", "Tentang PT Maju"}};
  const nlohmann::json text = {
      {"type", "output_text"}, {"text", "PT Maju membuat teh di Jakarta."}, {"annotations", {citation}}};
  // The message is the second output item, after the search call, so a reader that looks only at
  // the first item finds no text.
  return {
      {"status", "completed"},
      {"model", "gpt-6-luna"},
      {"output", {{{"type", "web_search_call"}, {"status", "completed"}}, {{"type", "message"}, {"content", {text}}}}},
      {"usage", {{"input_tokens", 1200}, {"output_tokens", 800}}}};
}

// Here "error" is a plain string code, unlike the error object that status_answer() writes.
FakeAnswer managed_error(int status, std::string_view code) {
  return FakeAnswer{.status = status, .pieces = {nlohmann::json{{"error", code}}.dump()}};
}

FakeManagedService::FakeManagedService() {
  server_.otherwise([this](const PeerRequest& request, httplib::Response& response) { serve(request, response); });
}

// Issues a new token pair and remembers it, so that serve() accepts it later. The counter makes
// each pair distinct: when it reaches 3, the pair is "access-3" and "refresh-3". Takes the mutex
// itself, so no caller may hold it.
nlohmann::json FakeManagedService::auth_session(std::string_view email) {
  std::lock_guard lock(mutex_);
  ++issued_;
  auto access = "access-" + std::to_string(issued_);
  auto refresh = "refresh-" + std::to_string(issued_);
  access_tokens_.push_back(access);
  // Ties the token to the user of this moment; changing state_.user_id later doesn't move older
  // tokens to the new user.
  token_users_[access] = state_.user_id;
  refresh_tokens_.insert(refresh);
  // A set answered_email replaces the address that was asked for, which lets a test answer with a
  // different account.
  return {{"access_token", access},
          {"refresh_token", refresh},
          {"expires_in", state_.expires_in},
          {"token_type", "bearer"},
          {"user",
           {{"id", state_.user_id},
            {"email", state_.answered_email.empty() ? std::string(email) : state_.answered_email},
            {"email_confirmed_at", "2026-12-01T08:00:00Z"},
            {"role", "authenticated"},
            {"user_metadata", {{"avatar_url", "https://lh3.googleusercontent.com/a/photo"}}}}}};
}

// Goes through auth_session(), so the refresh token in the stored text is one that the refresh
// route accepts. The access token is left out, so a client that starts from this text has to
// refresh before it can make a call that needs one.
std::string FakeManagedService::stored_session(std::string_view email) {
  const auto answer = auth_session(email);
  return nlohmann::json{{"user_id", answer["user"]["id"]},
                        {"origin", origin()},
                        {"refresh_token", answer["refresh_token"]},
                        {"email", email},
                        {"avatar_url", answer["user"]["user_metadata"]["avatar_url"]}}
      .dump();
}

std::vector<std::string> FakeManagedService::access_tokens() const {
  std::lock_guard lock(mutex_);
  return access_tokens_;
}

void FakeManagedService::serve(const PeerRequest& request, httplib::Response& response) {
  // A body that isn't JSON becomes a discarded value instead of an exception, and text() then
  // gives an empty string for any key.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const auto text = [&](const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>()
                                                                           : std::string();
  };
  // Locks the mutex, so the routes below call it before they take their own lock. Refresh and
  // logout remove nothing from the list, so earlier access tokens stay valid.
  const auto known_access = [&] {
    std::lock_guard lock(mutex_);
    const auto token = bearer_of(request);
    return std::find(access_tokens_.begin(), access_tokens_.end(), token) != access_tokens_.end();
  };
  const auto& path = request.path;
  if (path == "/v1/auth/email") {
    std::lock_guard lock(mutex_);
    // Kept for the refresh route, whose request names no address.
    last_email_ = text("email");
    return reply_json(response, 200, {{"sent", true}});
  }
  if (path == "/v1/auth/verify") {
    if (text("code") != state_.code) return reply_json(response, 401, {{"error", "AUTH_REJECTED"}});
    return reply_json(response, 200, auth_session(text("email")));
  }
  if (path == "/v1/auth/refresh") {
    std::string email;
    {
      // This scope frees the mutex before auth_session() locks it again.
      std::lock_guard lock(mutex_);
      // erase() both checks and uses up the token: the first refresh with "refresh-1" succeeds and
      // a second one gets 401.
      if (refresh_tokens_.erase(text("refreshToken")) == 0) {
        return reply_json(response, 401, {{"error", "AUTH_REJECTED"}});
      }
      email = last_email_.empty() ? "user@example.com" : last_email_;
    }
    return reply_json(response, 200, auth_session(email));
  }
  if (path == "/v1/me") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    return reply_json(response, 200, {{"id", state_.user_id}});
  }
  if (path == "/v1/auth/google-start") {
    // The redirect address has a query of its own, so it is encoded to travel as a single
    // parameter.
    const auto redirect = httplib::detail::encode_query_param(text("redirectUri"));
    return reply_json(
        response, 200,
        {{"url", "https://p.auth.parlune.app/auth/v1/authorize?redirect_to=" + redirect + "&provider=google"}});
  }
  // Signs in the same user whatever was posted; the exchange request isn't checked.
  if (path == "/v1/auth/google-exchange") return reply_json(response, 200, auth_session("google.user@example.com"));
  if (path == "/v1/auth/logout") return reply_json(response, 200, {{"ok", true}});
  if (path == "/v1/config") return reply_json(response, 200, state_.capabilities);
  // GET reads the choices; every other method on this path falls to the next branch and changes
  // them.
  if (path == "/v1/community/privacy" && request.method == "GET") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    std::lock_guard lock(mutex_);
    return reply_json(response, 200, state_.privacy);
  }
  if (path == "/v1/community/privacy" || path == "/v1/community/interviews/delete" ||
      path == "/v1/community/interviews/share") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    return serve_privacy_change(request, response);
  }
  if (path == "/v1/tutorials") {
    std::lock_guard lock(mutex_);
    return reply_json(response, 200, state_.tutorials);
  }
  if (path == "/v1/social") {
    std::lock_guard lock(mutex_);
    return reply_json(response, 200, state_.social);
  }
  if (path == "/v1/community/practice/questions") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    std::lock_guard lock(mutex_);
    return reply_json(response, 200, state_.curated_questions);
  }
  // The prefix covers the list as well as single tickets. Tickets have owners, so this route needs
  // the token's user and not just a known token.
  if (path.starts_with("/v1/support/tickets")) {
    const auto user = user_of(request);
    if (!user) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    return serve_support(request, *user, response);
  }
  if (path == "/v1/ai/answers") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    std::string stream;
    // Each piece becomes its own chat event, but they go out together as one finished body.
    for (const auto& piece : state_.answer_pieces) stream += chat_delta(piece);
    stream += sse_done();
    response.set_content(stream, "text/event-stream");
    return;
  }
  if (path == "/v1/ai/research") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    std::lock_guard lock(mutex_);
    return reply_json(response, 200, state_.research);
  }
  if (path == "/v1/ai/transcriptions") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    return reply_json(response, 200, {{"text", state_.transcript}});
  }
  reply_json(response, 404, {{"error", "NOT_FOUND"}});
}

std::optional<std::string> FakeManagedService::user_of(const PeerRequest& request) const {
  std::lock_guard lock(mutex_);
  const auto found = token_users_.find(bearer_of(request));
  if (found == token_users_.end()) return std::nullopt;
  return found->second;
}

// Handles deleting, sharing and changing the choice, in that order. The caller has checked the
// token and must not hold the mutex.
void FakeManagedService::serve_privacy_change(const PeerRequest& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  std::lock_guard lock(mutex_);
  auto& privacy = state_.privacy;
  if (request.path == "/v1/community/interviews/delete") {
    privacy["sharedCount"] = 0;
    return reply_json(response, 200, {{"deleted", true}});
  }
  if (request.path == "/v1/community/interviews/share") {
    // Keeps the posted body so that a test can look at what was shared.
    state_.shares.push_back(body);
    privacy["sharedCount"] = privacy.value("sharedCount", 0) + 1;
    return reply_json(response, 200, {{"saved", true}});
  }
  // value() needs an object, so that is checked first. A missing "sharing" becomes null, which
  // isn't a boolean and so gets 400 like any other wrong type.
  if (!body.is_object() || !body.value("sharing", nlohmann::json()).is_boolean()) {
    return reply_json(response, 400, {{"error", "BAD_REQUEST"}});
  }
  const bool sharing = body["sharing"];
  // The time is set only when sharing goes from off to on; repeating the same choice keeps the
  // earlier one.
  if (sharing && !privacy.value("sharing", false)) {
    // Adding 10 keeps the seconds at two digits, from 10 to 59: a clock_ of 1 gives 11, 49 gives
    // 59, and 50 starts again at 10.
    privacy["sharingSince"] = "2026-12-27T09:00:" + std::to_string(10 + (++clock_ % 50)) + ".000Z";
  }
  privacy["accepted"] = true;
  privacy["sharing"] = sharing;
  privacy["version"] = body.value("version", "");
  reply_json(response, 200, privacy);
}

nlohmann::json FakeManagedService::detail_of(const Ticket& ticket) const {
  return {{"ticket", ticket.ticket}, {"messages", ticket.messages}};
}

// Changes the ticket as an answer from support would; a client sees it when it next asks. An
// unknown id changes nothing. The higher revision makes a cancel that still names the old one
// fail.
void FakeManagedService::admin_reply(std::string_view ticket_id, std::string_view body) {
  std::lock_guard lock(mutex_);
  for (auto& ticket : tickets_) {
    if (ticket.ticket["id"] != ticket_id) continue;
    const auto at = "2026-12-27T10:00:" + std::to_string(10 + (++clock_ % 50)) + ".000Z";
    ticket.messages.push_back({{"id", "m-" + std::to_string(clock_)},
                               {"author", "admin"},
                               {"body", body},
                               {"createdAt", at},
                               {"event", nullptr}});
    ticket.ticket["status"] = "awaiting_user";
    ticket.ticket["unread"] = ticket.ticket["unread"].get<int>() + 1;
    ticket.ticket["updatedAt"] = at;
    ticket.ticket["revision"] = ticket.ticket["revision"].get<int>() + 1;
  }
}

// Lists and creates tickets on the bare path, and reads, answers or cancels one on a path with its
// id. Holds the mutex throughout, which now() relies on as it moves clock_.
void FakeManagedService::serve_support(const PeerRequest& request, const std::string& user,
                                       httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  std::lock_guard lock(mutex_);
  const std::string_view path = request.path;
  const auto now = [&] { return "2026-12-27T09:30:" + std::to_string(10 + (++clock_ % 50)) + ".000Z"; };
  if (path == "/v1/support/tickets" && request.method == "GET") {
    auto list = nlohmann::json::array();
    for (const auto& ticket : tickets_) {
      // Only the caller's own tickets are listed, without their messages.
      if (ticket.owner == user) list.push_back(ticket.ticket);
    }
    return reply_json(response, 200, list);
  }
  if (path == "/v1/support/tickets") {
    // A repeated request id from the same user returns the ticket it made the first time, so a
    // client can send again without opening a second one.
    for (const auto& ticket : tickets_) {
      if (ticket.owner == user && ticket.request_id == body.value("requestId", "")) {
        return reply_json(response, 200, detail_of(ticket));
      }
    }
    const auto at = now();
    Ticket ticket{user, body.value("requestId", ""), {}, nlohmann::json::array()};
    const auto number = tickets_.size() + 1;
    // The first ticket gets 1001 in both its id and its number, "CS-1001". An empty or missing
    // contact is stored as null.
    ticket.ticket = {{"id", "0c9d8e7f-" + std::to_string(1000 + number) + "-4a5b-8c6d-7e8f9a0b1c2d"},
                     {"number", "CS-" + std::to_string(1000 + number)},
                     {"subject", body.value("subject", "")},
                     {"category", body.value("category", "")},
                     {"status", "waiting"},
                     {"contact", body.value("contact", "").empty() ? nlohmann::json() : body["contact"]},
                     {"createdAt", at},
                     {"updatedAt", at},
                     {"queuePosition", 2},
                     {"unread", 0},
                     {"revision", 1}};
    // The message id uses the clock_ value that now() has just set, so now() must run before it.
    ticket.messages.push_back({{"id", "m-" + std::to_string(clock_)},
                               {"author", "user"},
                               {"body", body.value("body", "")},
                               {"createdAt", at},
                               {"event", nullptr}});
    tickets_.push_back(std::move(ticket));
    // ticket has been moved from, so the answer is built from the stored one.
    return reply_json(response, 200, detail_of(tickets_.back()));
  }
  constexpr std::string_view kPrefix = "/v1/support/tickets/";
  // The bare path was answered above, so the path is at least as long as the prefix and substr()
  // can't throw.
  std::string_view rest = path.substr(kPrefix.size());
  std::string_view action;
  // Splits off the action: "ID/reply" gives the id "ID" and the action "reply", while "ID" alone
  // leaves the action empty.
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    action = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
  }
  for (auto& ticket : tickets_) {
    if (ticket.ticket["id"] != rest) continue;
    // Another user's ticket ends in the same 404 as an unknown id.
    if (ticket.owner != user) break;
    if (action.empty()) {
      // Reading a ticket marks it as read, but leaves its revision and update time alone.
      ticket.ticket["unread"] = 0;
      return reply_json(response, 200, detail_of(ticket));
    }
    const auto status = ticket.ticket["status"].get<std::string>();
    // A closed ticket can still be read, but it refuses every action, even an unknown one, with
    // 409.
    if (status == "resolved" || status == "cancelled") return reply_json(response, 409, {{"error", "SUPPORT_CLOSED"}});
    const auto at = now();
    if (action == "reply") {
      ticket.messages.push_back({{"id", "m-" + std::to_string(clock_)},
                                 {"author", "user"},
                                 {"body", body.value("body", "")},
                                 {"createdAt", at},
                                 {"event", nullptr}});
      ticket.ticket["status"] = "waiting";
    } else if (action == "cancel") {
      // The cancel must name the revision the client last saw. A ticket opened at 1 and answered
      // by support stands at 2, so a cancel with 1 gets 409. A missing revision counts as -1 and
      // never matches, because revisions start at 1 and only rise.
      if (body.value("revision", -1) != ticket.ticket["revision"].get<int>()) {
        return reply_json(response, 409, {{"error", "ADMIN_CONFLICT"}});
      }
      ticket.messages.push_back({{"id", "m-" + std::to_string(clock_)},
                                 {"author", "user"},
                                 {"body", ""},
                                 {"createdAt", at},
                                 {"event", "cancelled"}});
      ticket.ticket["status"] = "cancelled";
      ticket.ticket["queuePosition"] = nullptr;
    } else {
      // An unknown action leaves the loop before the ticket is changed and gets the 404 below.
      break;
    }
    // Reply and cancel both end here, so each raises the revision by one and answers with the
    // whole ticket.
    ticket.ticket["updatedAt"] = at;
    ticket.ticket["revision"] = ticket.ticket["revision"].get<int>() + 1;
    return reply_json(response, 200, detail_of(ticket));
  }
  reply_json(response, 404, {{"error", "NOT_FOUND"}});
}

}  // namespace parlune::test
