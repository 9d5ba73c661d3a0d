#include "support/fake_managed_service.h"

#include "account/service_config.h"

namespace parlune::test {
namespace {

void reply_json(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

std::string bearer_of(const PeerRequest& request) {
  const auto value = request.header("Authorization");
  return value.starts_with("Bearer ") ? value.substr(7) : std::string();
}

}  // namespace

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

FakeAnswer managed_error(int status, std::string_view code) {
  return FakeAnswer{.status = status, .pieces = {nlohmann::json{{"error", code}}.dump()}};
}

FakeManagedService::FakeManagedService() {
  server_.otherwise([this](const PeerRequest& request, httplib::Response& response) { serve(request, response); });
}

nlohmann::json FakeManagedService::auth_session(std::string_view email) {
  std::lock_guard lock(mutex_);
  ++issued_;
  auto access = "access-" + std::to_string(issued_);
  auto refresh = "refresh-" + std::to_string(issued_);
  access_tokens_.push_back(access);
  refresh_tokens_.insert(refresh);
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

std::vector<std::string> FakeManagedService::access_tokens() const {
  std::lock_guard lock(mutex_);
  return access_tokens_;
}

void FakeManagedService::serve(const PeerRequest& request, httplib::Response& response) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const auto text = [&](const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>()
                                                                          : std::string();
  };
  const auto known_access = [&] {
    std::lock_guard lock(mutex_);
    const auto token = bearer_of(request);
    return std::find(access_tokens_.begin(), access_tokens_.end(), token) != access_tokens_.end();
  };
  const auto& path = request.path;
  if (path == "/v1/auth/email") {
    std::lock_guard lock(mutex_);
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
      std::lock_guard lock(mutex_);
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
    const auto redirect = httplib::detail::encode_query_param(text("redirectUri"));
    return reply_json(response, 200,
                      {{"url", "https://p.auth.parlune.app/auth/v1/authorize?redirect_to=" + redirect + "&provider=google"}});
  }
  if (path == "/v1/auth/google-exchange") return reply_json(response, 200, auth_session("google.user@example.com"));
  if (path == "/v1/auth/logout") return reply_json(response, 200, {{"ok", true}});
  if (path == "/v1/config") return reply_json(response, 200, state_.capabilities);
  if (path == "/v1/community/privacy") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    return reply_json(response, 200, state_.privacy);
  }
  if (path == "/v1/ai/answers") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    std::string stream;
    for (const auto& piece : state_.answer_pieces) stream += chat_delta(piece);
    stream += sse_done();
    response.set_content(stream, "text/event-stream");
    return;
  }
  if (path == "/v1/ai/transcriptions") {
    if (!known_access()) return reply_json(response, 401, {{"error", "UNAUTHORIZED"}});
    return reply_json(response, 200, {{"text", state_.transcript}});
  }
  reply_json(response, 404, {{"error", "NOT_FOUND"}});
}

}  // namespace parlune::test
