/*
 * Passes meter readings through a single slot to a thread of its own. The audio thread overwrites
 * the slot and presses the doorbell; the loop wakes on the press or at the next refresh time,
 * empties the slot and emits what it held. The destructor requests the stop before it presses, so
 * the woken loop sees the request.
 */
#include "session/runtime/meter_publisher.h"

#include <exception>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/thread_name.h"
#include "session/events/session_alerts.h"

namespace parlune::session {

MeterPublisher::MeterPublisher(SessionEventContext events, QueuedMsCounter queued_ms)
    : events_(std::move(events)),
      queued_ms_(std::move(queued_ms)),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

MeterPublisher::~MeterPublisher() {
  thread_.request_stop();
  doorbell_.press();
}

void MeterPublisher::post(const events::AudioMeter& reading) {
  *reading_.lock() = reading;
  doorbell_.press();
}

void MeterPublisher::run(std::stop_token stop) {
  base::name_current_thread("parlune-meter");
  using Clock = std::chrono::steady_clock;
  auto next_refresh = Clock::now() + kQueuedAudioInterval;
  while (!stop.stop_requested()) {
    (void)doorbell_.wait_for(next_refresh - Clock::now());
    if (stop.stop_requested()) return;
    // A failed emit loses one reading; the next one follows within a tenth of a second.
    try {
      // The lock is a temporary that ends with this initialiser, so the emit below runs without
      // it.
      if (const auto reading = std::exchange(*reading_.lock(), std::nullopt); reading && events_.app) {
        (void)emit_copilot_event(*events_.app, *reading);
      }
      if (Clock::now() >= next_refresh) {
        refresh_queued_audio(events_, queued_ms_);
        // Counting from the due time keeps the rhythm: due at 5.0 s and run at 5.2 s, the next is
        // due at 6.0 s.
        next_refresh += kQueuedAudioInterval;
        // Missed refreshes are skipped, not replayed.
        if (next_refresh <= Clock::now()) next_refresh = Clock::now() + kQueuedAudioInterval;
      }
    } catch (const std::exception& fault) {
      spdlog::warn("Audio meter not published: {}", fault.what());
    }
  }
}

}  // namespace parlune::session
