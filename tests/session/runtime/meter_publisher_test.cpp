/*
 * Posts two meter readings to a MeterPublisher and waits for the events it emits by itself,
 * checking that the newest reading comes last and that the queued audio reaches both the metrics
 * event and the shared status.
 */
#include "session/runtime/meter_publisher.h"

#include <gtest/gtest.h>

#include "support/test_app.h"

namespace parlune::session {
namespace {

TEST(MeterPublisher, EmitsTheLatestReadingAndTheQueuedAudioEverySecond) {
  auto app = std::make_shared<testing::TestApp>();
  auto status = std::make_shared<rt::Guarded<SessionStatus>>();
  status->lock()->session_id = "s1";
  auto queued = std::make_shared<std::atomic<std::uint32_t>>(2500);
  const auto of_type = [&](const std::string& type) {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& event : app->events()) {
      if (event.payload["type"] == type) out.push_back(event.payload);
    }
    return out;
  };
  // Waits for one more event of whatever type until the wanted type is there, as meter and metrics
  // events share one name.
  const auto wait_for = [&](const std::string& type) {
    while (of_type(type).empty()) ASSERT_TRUE(app->wait_for_events("copilot-event", app->events().size() + 1));
  };

  MeterPublisher publisher(SessionEventContext{app, "s1", status}, queued);
  const events::AudioMeter first{0.5f, 0.25f, 0.75f, 64};
  const events::AudioMeter latest{0.1f, 0.2f, 0.9f, 96};
  publisher.post(first);
  publisher.post(latest);
  wait_for("audioMeter");
  // One reading, or both in order: never an older one after a newer.
  const auto meters = of_type("audioMeter");
  // The second post may overtake the first before it is emitted, so one event is as correct as
  // two.
  ASSERT_LE(meters.size(), 2u);
  EXPECT_EQ(meters.back(), copilot_event_json(latest));
  if (meters.size() == 2) {
    EXPECT_EQ(meters.front(), copilot_event_json(first));
  }

  wait_for("sessionMetrics");
  EXPECT_EQ(of_type("sessionMetrics").back()["payload"]["metrics"]["queuedAudioMs"], 2500);
  EXPECT_EQ(status->lock()->metrics.queuedAudioMs, 2500u);
}

}  // namespace
}  // namespace parlune::session
