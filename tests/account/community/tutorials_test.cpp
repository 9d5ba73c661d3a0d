// Tutorials and curated questions against the fake service: the list without
// a bearer, a page opened only for a listed id, the four texts sent unchanged.
#include "account/community/tutorials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "account/account_fixture.h"
#include "platform/memory/recording_launcher.h"

namespace parlune::account {
namespace {

constexpr const char* kTutorialId = "3e2d1c0b-9a8f-4e7d-8c6b-5a4f3e2d1c0b";

// The padding goes into description_id, which lets a test grow the list to a chosen size without
// changing the other members.
nlohmann::json tutorial(std::string_view id, std::string padding = {}) {
  return {{"id", id},
          {"category", "start"},
          {"title_id", "Mulai"},
          {"title_en", "Start"},
          {"description_id", padding},
          {"description_en", ""},
          {"asset_id", "a1"},
          {"locale", "id"},
          {"sort_order", 1}};
}

class Tutorials : public AccountTest {
 protected:
  // Sets the origin that the opened page's address is built from. The environment belongs to the
  // whole process, so TearDown removes the variable again before other tests run.
  void SetUp() override { setenv("PARLUNE_TEST_UPDATE_ORIGIN", "https://updates.example.test", 1); }
  void TearDown() override { unsetenv("PARLUNE_TEST_UPDATE_ORIGIN"); }

  platform::RecordingLauncher launcher_;
};

TEST_F(Tutorials, ListsWithoutABearerUpToTheLargerLimit) {
  sign_in();
  // 200000 bytes would break the general limit of 128000 but fit the 512000 that this path allows.
  // The second list goes over that as well, since the other members add to its 512000 bytes of
  // padding.
  service_.state().tutorials = nlohmann::json::array({tutorial(kTutorialId, std::string(200000, 'x'))});
  auto list = tutorials_list(*state_);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  // No bearer is sent although an account is signed in.
  EXPECT_EQ(service_.requests("/v1/tutorials").back().header("Authorization"), "");
  service_.state().tutorials = nlohmann::json::array({tutorial(kTutorialId, std::string(512000, 'x'))});
  EXPECT_TRUE(is_account_error(tutorials_list(*state_).error(), AccountErrorKind::Response));
}

TEST_F(Tutorials, PassesTheListOnAsTheServiceSentIt) {
  auto later = tutorial("b1");
  // The lower sort_order stands second in the list and must stay there: the list is not sorted
  // here. Members this program does not know, even nested ones with a null, come through too.
  later["sort_order"] = 0;
  auto first = tutorial(kTutorialId);
  first["duration_seconds"] = 95;
  first["thumbnail"] = {{"w", 320}, {"url", nullptr}};
  service_.state().tutorials = nlohmann::json::array({first, later});
  auto list = tutorials_list(*state_);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, service_.state().tutorials);

  // The members this program reads must still be a tutorial's.
  auto unordered = tutorial(kTutorialId);
  unordered["sort_order"] = "1";
  auto untitled = tutorial(kTutorialId);
  untitled.erase("title_en");
  // One list for each way to fail: a member of the wrong type, a missing member, an entry that is
  // no object, and an answer that is no array. A single bad entry fails the whole list.
  for (const auto& sent : {nlohmann::json::array({unordered}), nlohmann::json::array({untitled}),
                           nlohmann::json::array({"3e2d1c0b"}), nlohmann::json::object()}) {
    service_.state().tutorials = sent;
    EXPECT_TRUE(is_account_error(tutorials_list(*state_).error(), AccountErrorKind::Response)) << sent;
  }
}

TEST_F(Tutorials, OpensOnlyAListedIdAsTyped) {
  service_.state().tutorials = nlohmann::json::array({tutorial(kTutorialId)});
  const auto before = service_.requests("/v1/tutorials").size();
  EXPECT_TRUE(is_account_error(tutorial_open(*state_, launcher_, "../x").error(), AccountErrorKind::Response));
  // An id of the wrong form is refused before the list is fetched, so the service sees no request.
  EXPECT_EQ(service_.requests("/v1/tutorials").size(), before);
  // Capital digits pass the check but are not what the service lists.
  EXPECT_TRUE(is_account_error(tutorial_open(*state_, launcher_, "3E2D1C0B-9A8F-4E7D-8C6B-5A4F3E2D1C0B").error(),
                               AccountErrorKind::Response));
  ASSERT_TRUE(tutorial_open(*state_, launcher_, kTutorialId));
  EXPECT_EQ(launcher_.opened(),
            std::vector<std::string>{"https://updates.example.test/tutorials.html?id=" + std::string(kTutorialId)});
  launcher_.fail_with("no browser");
  EXPECT_TRUE(is_account_error(tutorial_open(*state_, launcher_, kTutorialId).error(), AccountErrorKind::Network));
  // The list is fetched again for each opening, so an id that worked a moment ago is refused once
  // the service drops it.
  service_.state().tutorials = nlohmann::json::array();
  EXPECT_TRUE(is_account_error(tutorial_open(*state_, launcher_, kTutorialId).error(), AccountErrorKind::Response));
}

TEST_F(Tutorials, TheLockIsFreeWhileTheBrowserTakesThePage) {
  service_.state().tutorials = nlohmann::json::array({tutorial(kTutorialId)});
  // Tries to take the account lock from inside open_uri, the moment at which tutorial_open hands
  // the page over.
  struct Probe final : platform::Launcher {
    AccountState* state = nullptr;
    bool lock_free = false;
    Result<void, std::string> open_uri(std::string_view) override {
      rt::CancellationToken token;
      // The attempt runs on another thread, so that this one can stop waiting for it. The token
      // outlives the task because get() below waits for its end.
      auto taken = std::async(std::launch::async, [&] { return lock_account(*state, token).has_value(); });
      // A lock still held would wait for ever; give up after a bound that any machine meets.
      if (taken.wait_for(std::chrono::seconds(10)) != std::future_status::ready) token.cancel();
      lock_free = taken.get();
      return {};
    }
  } probe;
  probe.state = state_.get();
  ASSERT_TRUE(tutorial_open(*state_, probe, kTutorialId));
  EXPECT_TRUE(probe.lock_free);
}

TEST_F(Tutorials, CuratedQuestionsSendTheFourTextsUnchanged) {
  EXPECT_TRUE(is_account_error(curated_questions(*state_, {}).error(), AccountErrorKind::SignedOut));
  sign_in();
  service_.state().curated_questions = nlohmann::json::array(
      {{{"id", "q1"}, {"question", "<b>Ceritakan</b>"}, {"company", "Acme"}, {"position", ""}, {"stage", "hr"}}});
  // The values are company, position, stage and language. The space after "Acme" is not trimmed,
  // and the empty position is sent as an empty string, not left out.
  auto questions = curated_questions(*state_, {"Acme ", "", "hr", "id"});
  ASSERT_TRUE(questions);
  // The markup comes back as the service sent it, neither escaped nor removed.
  EXPECT_EQ(questions->front().question, "<b>Ceritakan</b>");
  const auto sent = service_.requests("/v1/community/practice/questions").back();
  EXPECT_EQ(sent.body, R"({"company":"Acme ","language":"id","position":"","stage":"hr"})");
  EXPECT_TRUE(sent.header("Authorization").starts_with("Bearer "));
}

}  // namespace
}  // namespace parlune::account
