// Sharing a session's transcript against the fake service: who starts a plan,
// what goes out, and that nothing goes out outside the consent in force.
#include "account/community/share_plan.h"

#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "interviews/plan_for_session.h"
#include "support/test_app.h"

namespace parlune::account {
namespace {

class Share : public AccountTest {
 protected:
  // prepare_share and the share task receive only the app, so the account state has to be
  // registered there for them to find it.
  void SetUp() override { app_->states().add(state_); }

  // Replaces the service's whole privacy record, so a sharingSince from an earlier call does not
  // linger. Passing nothing for since leaves the member out.
  void consent(bool accepted, bool sharing, std::optional<std::string> since = "2026-12-27T09:00:11.000Z") {
    service_.state().privacy = {
        {"version", "2026-11-03"}, {"accepted", accepted}, {"sharing", sharing}, {"sharedCount", 0}};
    if (since) service_.state().privacy["sharingSince"] = *since;
  }

  // Builds what a session start would pass. The plan id is set only when a test has filled
  // interview_, and the job title gives a position to use without one.
  Result<std::optional<SharePlan>, lib::AppError> prepare(
      assistant::AssistantMode mode = assistant::AssistantMode::interview) {
    assistant::AssistantConfig config;
    config.mode = mode;
    config.sourceLanguage = "Indonesian";
    if (interview_) config.interviewPlanId = interview_->plan.id;
    profile::Profile profile;
    profile.jobTitle = "Data Analyst";
    return prepare_share("session-1", config, interview_, profile, *app_);
  }

  std::size_t shares() { return service_.requests("/v1/community/interviews/share").size(); }

  std::shared_ptr<testing::TestApp> app_ = std::make_shared<testing::TestApp>();
  std::optional<interviews::SessionPlan> interview_;  // as the session's start read it
};

// Having nothing to share is a success with no plan: signed out, in a meeting, or with sharing
// off. PolicyRequired is for a record that is not accepted, or one that shares but lacks the start
// time a plan has to carry.
TEST_F(Share, APlanOnlyForASharingAccountInAnInterviewOrTechnicalSession) {
  consent(true, true);
  EXPECT_EQ(prepare().value(), std::nullopt);  // signed out
  sign_in();
  EXPECT_EQ(prepare(assistant::AssistantMode::meeting).value(), std::nullopt);
  const auto asked = service_.requests("/v1/community/privacy").size();
  // The total is zero, so the signed-out attempt above did not ask either.
  EXPECT_EQ(asked, 0u);  // a meeting never asks

  consent(true, false);
  EXPECT_EQ(prepare().value(), std::nullopt);
  consent(false, false);
  EXPECT_TRUE(is_account_error(prepare().error(), AccountErrorKind::PolicyRequired));
  consent(true, true, std::nullopt);
  EXPECT_TRUE(is_account_error(prepare().error(), AccountErrorKind::PolicyRequired));
  // This answer is used up by the next call, after which the service answers from its state again
  // and a plan can be made.
  service_.answer("/v1/community/privacy", test::managed_error(503, "UNAVAILABLE"));
  EXPECT_FALSE(prepare());

  consent(true, true);
  auto plan = prepare(assistant::AssistantMode::technical);
  ASSERT_TRUE(plan && *plan);
  // The plan keeps the sharingSince in force when it was made; sending compares it again later.
  EXPECT_EQ((*plan)->consentEpoch, "2026-12-27T09:00:11.000Z");
  EXPECT_EQ((*plan)->position, "Data Analyst");
  EXPECT_EQ((*plan)->language, "Indonesian");
  EXPECT_EQ((*plan)->userId, std::string(test::kManagedUserId));
  // UTC with milliseconds, as in 2026-12-27T09:00:11.000Z: 19 characters up to the seconds, the
  // point at index 19, three digits and the Z make 24.
  EXPECT_EQ((*plan)->sessionAt.size(), 24u);
  EXPECT_EQ((*plan)->sessionAt.back(), 'Z');
  EXPECT_EQ((*plan)->sessionAt[19], '.');
}

TEST_F(Share, TakesCompanyPositionAndStageFromTheInterviewPlan) {
  interviews::InterviewPlan interview;
  interview.id = "i1";
  interview.profileId = "p1";
  interview.companyId = "c1";
  interview.position = "Engineer";
  interview.stage = "HR";
  interview_ = interviews::SessionPlan{interview, "Acme"};
  sign_in();
  consent(true, true);
  auto plan = prepare();
  ASSERT_TRUE(plan && *plan) << (plan ? "" : lib::kind_word(plan.error().kind));
  // The plan's position wins over the profile's "Data Analyst", and the company is the name
  // "Acme", not the id "c1".
  EXPECT_EQ(std::tie((*plan)->company, (*plan)->position, (*plan)->stage), std::tie("Acme", "Engineer", "HR"));
}

TEST_F(Share, SendsExactlyTheFinalTranscriptUnderTheConsentInForce) {
  sign_in();
  consent(true, true);
  auto plan = std::move(*prepare().value());
  // False means that nothing was sent and is not an error.
  EXPECT_EQ(share_session(plan), false);  // nothing said
  EXPECT_EQ(shares(), 0u);

  plan.transcript.log_transcript(1, false, "Ceritakan tentang diri Anda");
  plan.transcript.log_transcript(1, true, "Saya analis data");
  plan.transcript.log_transcript(2, false, "Kenapa");
  // The same turn and channel as the call before, so this text replaces "Kenapa". Four calls
  // therefore leave three lines. Turn 1 keeps both of its lines because their channels differ.
  plan.transcript.log_transcript(2, false, "Kenapa di sini?");
  ASSERT_EQ(share_session(plan), true);
  const auto sent = service_.requests("/v1/community/interviews/share").back();
  EXPECT_EQ(test::body_keys(sent), (std::vector<std::string>{"company", "consentEpoch", "language", "position",
                                                             "sessionAt", "sessionId", "stage", "transcript"}));
  const auto body = nlohmann::json::parse(sent.body);
  ASSERT_EQ(body["transcript"].size(), 3u);
  EXPECT_EQ(body["transcript"][2]["text"], "Kenapa di sini?");
  EXPECT_EQ(body["transcript"][1]["channel"], "microphone");
  for (const auto& line : body["transcript"]) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : line.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"at", "channel", "text", "turn"}));
  }

  // Switched off and on during the session: a new sharingSince, nothing sent.
  consent(true, true, "2026-12-27T09:30:00.000Z");
  EXPECT_EQ(share_session(plan), false);
  consent(true, false);
  EXPECT_EQ(share_session(plan), false);
  // Puts back the start time the plan was made with, so that only the changed account can hold the
  // next share back.
  consent(true, true);
  service_.state().user_id = "11111111-2222-4333-8444-555555555555";
  sign_in("other@example.com");
  EXPECT_EQ(share_session(plan), false);
  EXPECT_EQ(shares(), 1u);

  plan.transcript.log_transcript(3, true, std::string(60001, 'x'));
  // The other account is still signed in, which gave false a moment ago. Getting an error now
  // shows that the size is checked before the account.
  EXPECT_TRUE(is_account_error(share_session(plan).error(), AccountErrorKind::ShareTooLarge));
}

TEST_F(Share, TheTaskReportsOnceAndGivesUpAtItsLimit) {
  AccountLimits limits;
  limits.share = std::chrono::milliseconds(300);
  state_ = make_state(limits);
  // A new app goes with the new state, because the one from SetUp already has the old state
  // registered.
  app_ = std::make_shared<testing::TestApp>();
  app_->states().add(state_);
  sign_in();
  consent(true, true);
  auto plan = std::move(*prepare().value());
  plan.transcript.log_transcript(1, false, "Halo");
  // Set after the plan is prepared and before the task starts, so that only the share request
  // hangs, until the 300 millisecond limit ends it.
  service_.answer("/v1/community/interviews/share", test::FakeAnswer{.pieces = {}, .end = test::FakeAnswer::End::Hold});
  share_session_task(std::move(plan), app_);
  // The task takes the plan over and reports by event, so the test has to wait before it reads the
  // result. Running out of time counts as failed, not merely as unsaved.
  ASSERT_TRUE(app_->wait_for_events("community-share-finished", 1));
  const auto events = app_->events();
  EXPECT_EQ(events.back().payload,
            nlohmann::ordered_json::parse(R"({"sessionId":"session-1","saved":false,"failed":true})"));
}

}  // namespace
}  // namespace parlune::account
