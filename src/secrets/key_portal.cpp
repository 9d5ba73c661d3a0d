/*
 * Picks the provider's key page and opens it from the blocking pool, handing the address back when
 * that fails.
 */
#include "secrets/key_portal.h"

#include <spdlog/spdlog.h>

#include "net/web_link.h"
#include "rt/task_pool.h"

namespace parlune::secrets {

std::string_view key_page_url(ProviderId provider) {
  switch (provider) {
    case ProviderId::openAi: return "https://platform.openai.com/api-keys";
    case ProviderId::groq: return "https://console.groq.com/keys";
  }
  return {};
}

Result<void, lib::AppError> open_key_portal(platform::Launcher& launcher, ProviderId provider) {
  // A failed worker becomes an error text like the launcher's own, so both take the same path
  // below.
  const auto opened = rt::try_run_blocking([&] {
                        return net::open_web_link(launcher, key_page_url(provider));
                      }).value_or(unexpected(std::string("worker failed")));
  if (opened) return {};
  // The cause goes only to the log; the caller gets a general error code with the address as its
  // detail.
  spdlog::warn("Key page could not be opened: {}", opened.error());
  // The address goes with the refusal, for the user to open by hand.
  return unexpected(
      lib::detailed_error(lib::ErrorKind::Browser, "error.internal", std::string(key_page_url(provider))));
}

}  // namespace parlune::secrets
