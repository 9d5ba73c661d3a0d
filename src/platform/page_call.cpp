/*
 * Copies of a channel share one State, whose destructor sends the end mark, so no copy has to
 * close it.
 */
#include "platform/page_call.h"

#include <mutex>
#include <utility>

namespace parlune::platform {

struct PageChannel::State {
  explicit State(std::shared_ptr<PageChannelSink> s) : sink(std::move(s)) {}
  ~State() { sink->end(next_index); }

  std::shared_ptr<PageChannelSink> sink;
  std::mutex mutex;  // one index per message, handed out in the order they are delivered
  std::uint64_t next_index = 0;
};

PageChannel::PageChannel(std::shared_ptr<PageChannelSink> sink) : state_(std::make_shared<State>(std::move(sink))) {}

Result<void, std::string> PageChannel::send(const nlohmann::ordered_json& message) const {
  std::lock_guard lock(state_->mutex);
  if (!state_->sink->deliver(state_->next_index, message)) {
    return unexpected(std::string("channel closed"));
  }
  // Only a delivered message uses up an index: after 0 and 1, a refused third leaves 2 for the end
  // mark.
  ++state_->next_index;
  return {};
}

}  // namespace parlune::platform
