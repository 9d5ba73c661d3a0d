// Keeps the connections a session uses warm: opens them while the audio starts,
// so that its first transcription and first answer find them warm, and opens
// them anew at a speech onset when they have idled past the idle limit, so that
// a question after a long silence finds them warm when it ends. Each warm-up is
// one small unauthenticated request to a service, whose connection then waits
// in the shared pool.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ai/traits/provider_access.h"
#include "net/http_client.h"
#include "rt/cancellation_token.h"
#include "rt/task_pool.h"

namespace parlune::ai {

class ConnectionWarmer {
 public:
  // One warm-up per distinct service; a failure is only logged, the real
  // request after it connects anew.
  ConnectionWarmer(std::vector<ProviderAccess> services, rt::CancellationToken token);

  // Every service, in the background.
  rt::TaskHandle warm_all() const;
  // In the background, the services with no kept connection fit for the next
  // request (gone, idle past the limit, or with input waiting); nothing while
  // an earlier warm-up still runs. Never blocks.
  rt::TaskHandle rewarm() const;

 private:
  struct Service {
    std::string url;  // the warm-up request's
    std::unique_ptr<const net::HttpClient> client;
  };
  struct Shared {
    std::vector<Service> services;
    rt::CancellationToken token;
    std::atomic<bool> running = false;
  };
  rt::TaskHandle warm(bool all) const;

  std::shared_ptr<Shared> shared_;
};

}  // namespace parlune::ai
