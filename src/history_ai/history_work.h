// The one AI job over stored sessions (the AI update of a session's answers or
// a profile review): its cancellation token while it runs. The job's owner
// fills and empties the slot; anyone may cancel what it holds.
#pragma once

#include <optional>

#include "rt/cancellation_token.h"
#include "rt/guarded.h"

namespace parlune::history_ai {

struct HistoryWork {
  rt::Guarded<std::optional<rt::CancellationToken>> job;

  bool running() { return job.lock()->has_value(); }
};

// Fires the running job's token, if any; the job then ends and empties its slot.
void cancel_history_work(HistoryWork& work);

}  // namespace parlune::history_ai
