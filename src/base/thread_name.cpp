/*
 * Cuts the name before the call, because Linux rejects a longer one instead of shortening it.
 */
#include "base/thread_name.h"

#include <pthread.h>

#include <algorithm>
#include <string>

namespace parlune::base {

void name_current_thread(std::string_view name) {
  constexpr std::size_t kMaxNameBytes = 15;
  const std::string kept(name.substr(0, std::min(name.size(), kMaxNameBytes)));
  pthread_setname_np(pthread_self(), kept.c_str());
}

}  // namespace parlune::base
