/*
 * Checks how the guide's progress is saved, read and reset through the app's commands. A save
 * carries the revision it was based on and is refused as stale if that is no longer the current
 * one. An accepted save raises the revision by one and sends the new state as a guide-progress
 * event. The fixture's helpers fill in the current revision, so that a test can look at one rule
 * at a time.
 */
#include "guide/guide_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/settings_app.h"

namespace parlune::guide {
namespace {

using platform::CommandAnswer;

// The details go into the JSON text unescaped, so they must hold no quotes or backslashes.
CommandAnswer failure(std::string details) {
  return {CommandAnswer::Kind::Failure,
          R"({"code":"Validation","messageId":"error.internal","details":")" + details + "\"}"};
}
CommandAnswer progress_answer(std::string json) { return {CommandAnswer::Kind::Json, std::move(json)}; }

const char* const kStale = "Panduan sudah berubah di jendela lain. Coba lagi.";
const char* const kInvalid = "Langkah panduan tidak valid.";
const char* const kSession = "Akhiri sesi sebelum melanjutkan tur persiapan.";

class GuideCommands : public ::testing::Test {
 protected:
  CommandAnswer save(nlohmann::json progress) {
    return settings.call("guide_save", {{"progress", std::move(progress)}});
  }
  std::uint32_t revision() { return guide_get(*settings.guide).revision; }
  // Takes the revision from the guide at the moment of the call, so the save cannot be refused as
  // stale and only the given values decide. Without a tour the id stays null, which means a closed
  // tour.
  nlohmann::json at(std::optional<std::string> tour, std::uint32_t cursor, std::vector<std::uint32_t> skipped) {
    nlohmann::json progress{{"tourId", nullptr}, {"cursor", cursor}, {"skipped", skipped}, {"revision", revision()}};
    if (tour) progress["tourId"] = *tour;
    return progress;
  }

  test::SettingsApp settings;
};

TEST_F(GuideCommands, StartsClosedAndCountsEveryAcceptedChange) {
  EXPECT_EQ(settings.call("guide_get"), progress_answer(R"({"tourId":null,"cursor":0,"skipped":[],"revision":0})"));
  const auto step = R"({"tourId":"preparation","cursor":3,"skipped":[1,2],"revision":0})";
  EXPECT_EQ(save(nlohmann::json::parse(step)),
            progress_answer(R"({"tourId":"preparation","cursor":3,"skipped":[1,2],"revision":1})"));
  // The same step again still says revision 0, but the guide is now at 1. The refusal neither
  // raises the revision nor sends an event, so one event is all there is below.
  EXPECT_EQ(save(nlohmann::json::parse(step)), failure(kStale));
  EXPECT_EQ(revision(), 1u);
  const auto events = settings.events("guide-progress");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].dump(), R"({"tourId":"preparation","cursor":3,"skipped":[1,2],"revision":1})");
  // Progress may also come as a list in field order; its last value, 1, is the current revision.
  EXPECT_EQ(save(nlohmann::json::parse(R"(["preparation",4,[],1])")).kind, CommandAnswer::Kind::Json);
  // An object without a tour and a revision is turned away as a Rejection, not as a Failure with a
  // message for the user.
  EXPECT_EQ(save(nlohmann::json::parse(R"({"cursor":0,"skipped":[]})")).kind, CommandAnswer::Kind::Rejection);
}

TEST_F(GuideCommands, Limits) {
  // Forty equal entries are accepted, so repeats are allowed. The 41st is a valid step by itself,
  // which leaves the count as the only reason to refuse.
  const std::vector<std::uint32_t> forty(40, 39);
  auto forty_one = forty;
  forty_one.push_back(0);
  // The edges on both sides: steps run from 0 to 39, at most 40 may be skipped, and a tour's name
  // has 1 to 48 characters. Hyphens pass, while capitals, digits and spaces do not.
  const struct {
    std::optional<std::string> tour;
    std::uint32_t cursor;
    std::vector<std::uint32_t> skipped;
    bool accepted;
  } cases[] = {
      {"preparation", 39, {}, true},        {"preparation", 40, {}, false},  {"preparation", 0, forty, true},
      {"preparation", 0, forty_one, false}, {"preparation", 0, {40}, false}, {std::string(48, 'a'), 0, {}, true},
      {std::string(49, 'a'), 0, {}, false}, {"a-b-c", 0, {}, true},          {"", 0, {}, false},
      {"Preparation", 0, {}, false},        {"step2", 0, {}, false},         {"two words", 0, {}, false},
      {std::nullopt, 40, {}, false},  // the limits hold for a closed tour too
  };
  for (const auto& c : cases) {
    const auto before = revision();
    const auto answer = save(at(c.tour, c.cursor, c.skipped));
    EXPECT_EQ(answer.kind == CommandAnswer::Kind::Json, c.accepted) << c.tour.value_or("null") << " " << c.cursor;
    if (!c.accepted) {
      EXPECT_EQ(answer, failure(kInvalid));
    }
    EXPECT_EQ(revision(), c.accepted ? before + 1 : before);
  }
}

TEST_F(GuideCommands, ClosingResetsTheStepsAndIsAllowedDuringASession) {
  auto session = settings.start_session();
  EXPECT_EQ(save(at("preparation", 2, {})), failure(kSession));
  EXPECT_EQ(revision(), 0u);
  // Closing is accepted although the session is live. The step 5 and the skipped list sent along
  // are dropped, so a closed tour is stored with step 0 and an empty list.
  EXPECT_EQ(save(at(std::nullopt, 5, {1, 2})),
            progress_answer(R"({"tourId":null,"cursor":0,"skipped":[],"revision":1})"));

  *settings.sessions->active_session_id.lock() = std::nullopt;
  // A session that is no longer active but still being finalized blocks the tour just as a live
  // one does.
  settings.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(save(at("preparation", 2, {})), failure(kSession));
  settings.sessions->status->lock()->metrics.finalizing = false;
  EXPECT_EQ(save(at("preparation", 2, {})).kind, CommandAnswer::Kind::Json);
}

TEST_F(GuideCommands, RevisionStopsAtItsLargestValue) {
  // Set directly, since saving up to it would take over four billion calls. One more change must
  // keep the largest value rather than wrap to 0, both for a save and for a reset.
  settings.guide->progress.lock()->revision = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(save(at("preparation", 1, {})),
            progress_answer(R"({"tourId":"preparation","cursor":1,"skipped":[],"revision":4294967295})"));
  reset_guide_progress(*settings.guide, *settings.app);
  EXPECT_EQ(guide_get(*settings.guide), (GuideProgress{std::nullopt, 0, {}, 4294967295u}));
}

TEST_F(GuideCommands, WipeClosesTheTourAsANewRevision) {
  ASSERT_EQ(save(at("preparation", 7, {3})).kind, CommandAnswer::Kind::Json);
  reset_guide_progress(*settings.guide, *settings.app);
  // The save brought the revision to 1 and the reset to 2, so a window still holding revision 1
  // can no longer save over the closed tour.
  EXPECT_EQ(guide_get(*settings.guide), (GuideProgress{std::nullopt, 0, {}, 2}));
  EXPECT_EQ(settings.events("guide-progress").back().dump(), R"({"tourId":null,"cursor":0,"skipped":[],"revision":2})");
}

}  // namespace
}  // namespace parlune::guide
