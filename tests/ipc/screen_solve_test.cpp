/*
 * Follows a screen solve request from the call to the command that lands in the session's inbox.
 * On the way the request passes the throttle, the key check, the session and profile rows and the
 * screen capture, and each step can end it with its own error. A request that succeeds sends a
 * ScreenSolve whose claim keeps the in-flight flag set until that command is destroyed. The tests
 * therefore control the flag by holding or dropping what they received, and the throttle by moving
 * a manual clock.
 */
#include "ipc/screen_solve.h"

#include <gtest/gtest.h>

#include "ai/prompt/screen_solve_prompt.h"
#include "db/sessions.h"
#include "db/settings.h"
#include "platform/memory/memory_credential_store.h"
#include "platform/memory/memory_screen.h"
#include "records/codec.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "support/db_seed.h"
#include "support/manual_clock.h"
#include "support/process.h"
#include "support/screen_images.h"
#include "support/temp_database.h"
#include "support/test_app.h"
#include "vision/encode.h"

namespace parlune::ipc {
namespace {

using namespace std::chrono_literals;
using session::SessionCommand;

// The request over a real database file, the in-memory screen and credential
// store, a manual clock, and a stand-in session that only holds its channel.
struct SolveFixture {
  SolveFixture() {
    app->states().add(std::make_shared<db::DbRepo>(db.repo()));
    app->states().add(std::make_shared<secrets::ProviderCredentials>(store));
    // The cast hands over a pointer to the capture interface, while the screen member keeps the
    // concrete type that tests script.
    app->states().add(std::static_pointer_cast<platform::ScreenCapture>(screen));
    configure({});
  }

  // The fatal assertion needs a function returning void and cannot stand in the constructor
  // itself. If it fails, it leaves this method only and the constructor carries on.
  void configure(assistant::AssistantConfig config) {
    ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(config)));
  }
  void store_key() { (void)store->write(secrets::kServiceName, "openai_api_key", "sk-test"); }

  // A running session: its row, its id and its channel.
  void run_session() {
    // The profile has to be there first, because the session row refers to it.
    test::seed_profile(db, "profile-1");
    test::seed_session(db, "session-1", "profile-1");
    *state->active_session_id.lock() = "session-1";
    auto [sender, receiver] = session::session_command_channel();
    *state->command_sender.lock() = sender;
    // Keeps the receiving end open; resetting the inbox is what closes the channel.
    inbox.emplace(std::move(receiver));
  }

  Result<std::string, lib::AppError> request(std::optional<std::uint32_t> monitor = std::nullopt) {
    return request_screen_solve(*app, *state, db.repo(), monitor, clock);
  }

  // The ScreenSolve the session received, if any.
  std::optional<SessionCommand::ScreenSolve> received() {
    // Needs run_session first, as the inbox is empty until then. A command of another kind is
    // taken off the channel and also gives nullopt. A ScreenSolve is moved out together with its
    // claim, so the flag stays set for as long as the caller keeps the result.
    auto command = inbox->try_recv();
    if (!command) return std::nullopt;
    auto* solve = std::get_if<SessionCommand::ScreenSolve>(&command->message);
    if (!solve) return std::nullopt;
    return std::move(*solve);
  }

  bool in_flight() const { return state->screen_solve_in_flight->load(); }

  test::TempDatabase db;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  // Built from app, which must stay declared above it because members are initialized in
  // declaration order.
  std::shared_ptr<app_session::AppSessionState> state = std::make_shared<app_session::AppSessionState>(app);
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
  std::shared_ptr<platform::memory::MemoryScreen> screen = std::make_shared<platform::memory::MemoryScreen>();
  testing::ManualClock clock;
  std::optional<session::SessionCommandReceiver> inbox;
};

// The fixture is a separate base so that it can also be created on its own, as the table of
// failures does for each case.
class ScreenSolveRequest : public ::testing::Test, public SolveFixture {};

lib::AppError plain(lib::ErrorKind kind, std::string_view id) { return lib::plain_error(kind, id); }

TEST_F(ScreenSolveRequest, HandsTheSessionThePictureAndThePrompt) {
  store_key();
  run_session();
  const auto frame = platform::memory::gradient_frame(1280, 720);
  ASSERT_TRUE(screen->set_frame(1, frame));

  auto id = request();
  ASSERT_TRUE(id) << lib::app_error_text(id.error());
  auto solve = received();
  ASSERT_TRUE(solve);
  EXPECT_EQ(solve->request_id, *id);
  // The length of a UUID in text: 32 hex digits and 4 hyphens.
  EXPECT_EQ(id->size(), 36u);
  // Python and English come from the default configuration stored by the constructor.
  EXPECT_EQ(solve->system_prompt, ai::append_prose_punctuation_rule("Python", "English"));
  EXPECT_EQ(solve->image, vision::encode_screenshot(frame)->data_url);
  ASSERT_TRUE(solve->image.starts_with("data:image/png;base64,"));
  EXPECT_TRUE(solve->claim.held());
  EXPECT_TRUE(in_flight());
  solve.reset();  // dropped unhandled, as by a session that ended
  EXPECT_FALSE(in_flight());
}

TEST_F(ScreenSolveRequest, TranslationsAddTheirParagraphAndManagedAccessTheServiceLimit) {
  run_session();
  assistant::AssistantConfig config;
  config.accessMode = assistant::AccessMode::managedPreview;  // no key needed
  config.translations = true;
  config.translationLanguage = "Indonesian";
  config.codingLanguage = "Go";
  config.answerLanguage = "German";
  configure(config);
  // Noise compresses badly as PNG, and here the picture arrives as JPEG, whereas the smooth 1280
  // by 720 gradient stayed PNG.
  ASSERT_TRUE(screen->set_frame(1, test::gradient_noise_image(1920, 1080, 32, 8)));
  ASSERT_TRUE(request());
  auto solve = received();
  ASSERT_TRUE(solve);
  // The added paragraph names the translation language, Indonesian, and not the answer language,
  // German.
  EXPECT_EQ(solve->system_prompt,
            ai::append_prose_punctuation_rule("Go", "German") +
                "\nAfter </script>, output <answer_translation>Explain the solution and key decisions in "
                "Indonesian. Do not repeat the full code.</answer_translation>. Do not output "
                "question_translation because the source is a screenshot.");
  ASSERT_TRUE(solve->image.starts_with("data:image/jpeg;base64,"));
}

TEST_F(ScreenSolveRequest, TheThrottleCountsFailedRequestsAndRefusesWhileOneIsInFlight) {
  EXPECT_EQ(request().error(), plain(lib::ErrorKind::NoVisionKey, "error.Unauthorized"));  // the key before the session
  clock.advance(1400ms);
  EXPECT_EQ(request().error(), plain(lib::ErrorKind::Throttled, "error.RateLimited"));
  // The refusal at 1.4 s must not have restarted the wait: counted from there only 0.6 s would
  // have passed, and this request would be throttled instead of reaching the key check.
  clock.advance(600ms);  // 2 s after the first; its failure freed the flag
  EXPECT_EQ(request().error(), plain(lib::ErrorKind::NoVisionKey, "error.Unauthorized"));

  store_key();
  run_session();
  clock.advance(2s);
  auto first = request();
  ASSERT_TRUE(first);
  // Holding the command holds its claim, so the flag is still set when the next request comes 1.6
  // s later.
  auto held = received();  // the answer is still on its way
  clock.advance(1600ms);
  EXPECT_EQ(request().error(), plain(lib::ErrorKind::Throttled, "error.RateLimited"));
  held.reset();
  // The refused request put nothing on the channel.
  EXPECT_EQ(received(), std::nullopt);

  // The flag is free again, so this refusal comes from the time alone: now lies 8.4 s before the
  // last accepted request, and a negative wait counts as too short.
  clock.advance(-10s);  // a clock behind the stored time
  EXPECT_EQ(request().error(), plain(lib::ErrorKind::Throttled, "error.RateLimited"));
}

TEST_F(ScreenSolveRequest, EachFailureHasItsErrorAndFreesTheFlag) {
  struct Case {
    const char* name;
    std::function<void(SolveFixture&)> arrange;
    std::optional<std::uint32_t> monitor;
    lib::AppError error;
  };
  const Case cases[] = {
      {"no session", [](SolveFixture& t) { t.store_key(); }, std::nullopt,
       plain(lib::ErrorKind::NoActiveSession, "error.no_active_session")},
      {"no session row",
       [](SolveFixture& t) {
         // Just the id is set, with neither a row nor a sender. Getting NotFound and not
         // NoActiveSession shows that the row is looked up before the sender is needed.
         t.store_key();
         *t.state->active_session_id.lock() = "gone";
       },
       std::nullopt, plain(lib::ErrorKind::NotFound, "error.session_not_found")},
      {"no profile row",
       [](SolveFixture& t) {
         // This case starts the sqlite3 program on the database file, so that program must be
         // installed where the tests run.
         t.store_key();
         t.run_session();
         // Gone behind the program's back: the command-line client does not enforce the link.
         ASSERT_TRUE(test::run_program({"sqlite3", t.db.path().string(), "DELETE FROM profiles"}));
       },
       std::nullopt, plain(lib::ErrorKind::NotFound, "error.profile_not_found")},
      {"an unknown monitor",
       [](SolveFixture& t) {
         t.store_key();
         t.run_session();
       },
       7,
       lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed",
                           "Failed to capture screen: Monitor with id 7 not found")},
      {"no displays",
       [](SolveFixture& t) {
         t.store_key();
         t.run_session();
         // An empty list of displays, which has its own detail text, unlike an id that matches no
         // monitor.
         t.screen->script({});
       },
       std::nullopt,
       lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed", "No displays or monitors detected")},
      {"no sender",
       [](SolveFixture& t) {
         t.store_key();
         t.run_session();
         t.state->command_sender.lock()->reset();
       },
       std::nullopt, plain(lib::ErrorKind::NoActiveSession, "error.no_active_session")},
      {"a closed channel",
       [](SolveFixture& t) {
         t.store_key();
         t.run_session();
         // The sender stays in the state but has no receiver left; this gives the same error as
         // having no sender.
         t.inbox.reset();
       },
       std::nullopt, plain(lib::ErrorKind::NoActiveSession, "error.no_active_session")},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, so the throttle time stored by one request cannot refuse the
    // next.
    SolveFixture t;
    c.arrange(t);
    auto result = t.request(c.monitor);
    // Fatal, because the error may be read only when there is no value.
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    EXPECT_FALSE(t.in_flight()) << c.name;
  }
}

}  // namespace
}  // namespace parlune::ipc
