// Opens the connections a session will use while the audio starts, so that its
// first transcription and first answer find them warm: one small unauthenticated
// request to each service, whose connection then waits in the shared pool.
#pragma once

#include <vector>

#include "ai/traits/provider_access.h"
#include "rt/cancellation_token.h"
#include "rt/task_pool.h"

namespace parlune::ai {

// One request per distinct service, in the background; a failure is only logged,
// the real request after it connects anew.
rt::TaskHandle warm_connections(std::vector<ProviderAccess> services, rt::CancellationToken token);

}  // namespace parlune::ai
