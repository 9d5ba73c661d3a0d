/*
 * Sends a small request to each distinct service so that the pool holds an open connection before
 * real work needs one. The constructor builds the list of URLs and clients, which is not changed
 * afterwards, so the background task reads it without a lock. Both public calls end in one task,
 * and a shared flag lets only one run at a time.
 */
#include "ai/traits/connection_warmup.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "ai/traits/provider_failures.h"

namespace parlune::ai {

namespace {

constexpr std::chrono::seconds kWarmupLimit{10};
// The model list with no key is a short refusal; with a key a short list.
constexpr std::size_t kWarmupBodyLimit = 256 * 1024;

}  // namespace

ConnectionWarmer::ConnectionWarmer(std::vector<ProviderAccess> services, rt::CancellationToken token)
    : shared_(std::make_shared<Shared>()) {
  shared_->token = std::move(token);
  shared_->services.reserve(services.size());
  for (const auto& service : services) {
    if (service.base_url.empty()) continue;
    auto url = endpoint_url(service.base_url, "/v1/models");
    // Services are compared by finished URL, so origins differing only in trailing slashes count
    // as one; the first one's client options are kept.
    const bool known = std::any_of(shared_->services.begin(), shared_->services.end(),
                                   [&](const Service& seen) { return seen.url == url; });
    if (!known) {
      shared_->services.push_back(
          Service{std::move(url), std::make_unique<const net::HttpClient>(access_client_options(service))});
    }
  }
}

rt::TaskHandle ConnectionWarmer::warm_all() const { return warm(true); }

rt::TaskHandle ConnectionWarmer::rewarm() const { return warm(false); }

rt::TaskHandle ConnectionWarmer::warm(bool all) const {
  // The exchange tests and claims the flag in one step, so of two simultaneous calls one gets an
  // empty handle.
  if (shared_->running.exchange(true)) return {};
  // The task holds its own reference to the shared state and may outlive the warmer.
  return rt::spawn([shared = shared_, all] {
    struct Done {
      std::atomic<bool>& running;
      ~Done() { running = false; }
    } done{shared->running};
    // Services are tried in turn, so two unresponsive ones can keep the flag set for about 20
    // seconds.
    for (const auto& service : shared->services) {
      if (!all && service.client->has_warm_connection(service.url)) continue;
      auto reply = service.client->send(
          net::Request{.url = service.url, .timeouts = {.total = kWarmupLimit}, .max_body_bytes = kWarmupBodyLimit},
          shared->token);
      if (!reply) spdlog::debug("Connection warm-up failed: {}", reply.error().message);
    }
  });
}

}  // namespace parlune::ai
