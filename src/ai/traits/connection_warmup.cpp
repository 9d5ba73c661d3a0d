#include "ai/traits/connection_warmup.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

namespace parlune::ai {

namespace {

constexpr std::chrono::seconds kWarmupLimit{10};
// The model list with no key is a short refusal; with a key a short list.
constexpr std::size_t kWarmupBodyLimit = 256 * 1024;

}  // namespace

rt::TaskHandle warm_connections(std::vector<ProviderAccess> services, rt::CancellationToken token) {
  std::vector<ProviderAccess> distinct;
  for (auto& service : services) {
    if (service.base_url.empty()) continue;
    const bool known = std::any_of(distinct.begin(), distinct.end(),
                                   [&](const ProviderAccess& seen) { return seen.base_url == service.base_url; });
    if (!known) distinct.push_back(std::move(service));
  }
  return rt::spawn([distinct = std::move(distinct), token = std::move(token)] {
    for (const auto& service : distinct) {
      const net::HttpClient client(access_client_options(service));
      auto reply = client.send(net::Request{.url = service.base_url + "/v1/models",
                                            .timeouts = {.total = kWarmupLimit},
                                            .max_body_bytes = kWarmupBodyLimit},
                               token);
      if (!reply) spdlog::debug("Connection warm-up failed: {}", reply.error().message);
    }
  });
}

}  // namespace parlune::ai
