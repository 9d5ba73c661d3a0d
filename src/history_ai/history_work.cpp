#include "history_ai/history_work.h"

namespace parlune::history_ai {

void cancel_history_work(HistoryWork& work) {
  auto job = work.job.lock();
  if (*job) (*job)->cancel();
}

}  // namespace parlune::history_ai
