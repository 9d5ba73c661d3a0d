// The audio thread's way out to the pages: it leaves each meter reading here as
// plain values, and the publisher's own thread "parlune-meter" builds and emits
// the events, the reading as audioMeter and, once a second, the queued audio
// in the session's metrics. So the audio thread allocates nothing for them.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include "base/doorbell.h"
#include "rt/guarded.h"
#include "session/events/copilot_event.h"
#include "session/events/session_publishing.h"
#include "session/metrics/session_event_context.h"

namespace parlune::session {

inline constexpr std::chrono::milliseconds kQueuedAudioInterval{1000};

class MeterPublisher {
 public:
  // Starts the thread; std::system_error when none can be made.
  MeterPublisher(SessionEventContext events, QueuedMsCounter queued_ms);
  // Stops the thread; a reading not yet emitted is dropped.
  ~MeterPublisher();
  MeterPublisher(const MeterPublisher&) = delete;
  MeterPublisher& operator=(const MeterPublisher&) = delete;

  // From the audio thread: takes the place of a reading not yet emitted. No
  // allocation, and the lock is never held while an event is emitted.
  void post(const events::AudioMeter& reading);

 private:
  void run(std::stop_token stop);

  SessionEventContext events_;
  QueuedMsCounter queued_ms_;
  rt::Guarded<std::optional<events::AudioMeter>> reading_;
  base::Doorbell doorbell_;
  std::jthread thread_;  // last: it starts once the rest is made
};

}  // namespace parlune::session
