/*
 * Drives the ways out of the running application, namely window close requests, the tray, app_exit
 * and begin_shutdown, and checks which of them ask about unsaved changes, hide a window or end
 * with exit code 0. The fixture starts a full in-memory desktop and routes window events into
 * on_window_event, so a simulated close or file drop meets the same decisions as a real one.
 * Shutdown work comes in three groups: stops, cancellations and one session persist that has a
 * time limit. Tests that begin a shutdown wait for the exit code before they read what its steps
 * did.
 */
#include "lifecycle/shutdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "history_ai/history_work.h"
#include "lib/error_conversions.h"
#include "lifecycle/tray_menu.h"
#include "lifecycle/window_events.h"
#include "os/window.h"
#include "profile/cv_file_grant.h"
#include "profile/import_cv/cv_imports.h"
#include "reminders/reminder_state.h"
#include "rt/cancellation_token.h"
#include "support/desktop_fixture.h"
#include "teleprompter_voice/voice_follow_work.h"

namespace parlune::lifecycle {
namespace {

using namespace std::chrono_literals;
using platform::CloseDecision;

// GoogleTest builds a new fixture for each test, so the unsaved flag, window visibility and
// shutdown flag do not carry over. The event handler captures this, which holds because the
// desktop it is given to is a member of the same fixture.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.set_up());
    desktop.windows().set_window_event_handler([this](platform::Window& window, const platform::WindowEvent& event) {
      return on_window_event(desktop.app(), window, event);
    });
  }
  // Dereferences the registered state directly, so it may be called only after set_up() has added
  // the guard.
  CloseGuard& guard() { return *desktop.app().states().find<CloseGuard>(); }
  // Counts over all events recorded so far, so a second question raises the result from 1 to 2 and
  // does not start again at 1.
  std::size_t review_questions() {
    std::size_t count = 0;
    for (const auto& event : desktop.app().events()) count += event.name == "review-close";
    return count;
  }
  // Looks at the exit code without waiting, so false means only that no exit has happened up to
  // this call.
  bool exited() { return desktop.windows().exit_code().has_value(); }
  void show(const char* label) { ASSERT_TRUE(desktop.window(label).show()); }

  testing::SetUpDesktop desktop;
};

// Only the first of the three begin_shutdown calls may take effect. The later ones, including the
// one without explicit steps, must neither repeat the steps nor add their own.
TEST_F(Shell, ShutdownRunsOnceInOrderAndExitsWithZero) {
  std::atomic<int> cleanups{0};
  std::vector<std::string> order;
  std::mutex order_mutex;
  auto step = [&](std::string name) {
    // The name is copied into the returned closure because the parameter is gone once step()
    // returns. The list and its mutex outlive the closures and are captured by reference; the lock
    // covers steps that run on another thread.
    return [&, name] {
      std::lock_guard lock(order_mutex);
      order.push_back(name);
    };
  };
  ShutdownSteps steps{{step("stop")}, {step("cancel-1"), step("cancel-2")}, [&]() -> Result<void, lib::AppError> {
                        ++cleanups;
                        step("persist")();
                        return {};
                      }};
  begin_shutdown(desktop.app(), steps);
  begin_shutdown(desktop.app(), steps);
  begin_shutdown(desktop.app());
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
  EXPECT_EQ(cleanups.load(), 1);
  EXPECT_THAT(order, ::testing::ElementsAre("stop", "cancel-1", "cancel-2", "persist"));
  EXPECT_TRUE(desktop.session().shutting_down.load());
  EXPECT_TRUE(desktop.windows().windows().empty());
}

TEST_F(Shell, ASlowSessionPersistDelaysTheExitByTheLimitOnly) {
  rt::CancellationToken released;
  ShutdownSteps steps;
  // The lambda holds a copy of the token. Copies share one cancelled state, so released.cancel()
  // further down ends this wait.
  steps.persist_session = [released]() -> Result<void, lib::AppError> {
    released.wait();
    return {};
  };
  const auto started = std::chrono::steady_clock::now();
  begin_shutdown(desktop.app(), steps);
  // The persist never ends before the release below: an exit at all is the
  // proof that only the limit was waited for.
  EXPECT_EQ(desktop.windows().wait_for_exit(10s), 0);
  const auto waited = std::chrono::steady_clock::now() - started;
  // Lets the persist step return, so that it is not left waiting after the exit has been observed.
  released.cancel();
  // The 50 ms allowance tolerates an exit slightly ahead of the nominal limit.
  EXPECT_GE(waited, kSessionPersistLimit - 50ms);
}

TEST_F(Shell, AFailedPersistStillExits) {
  ShutdownSteps steps;
  // An error from the persist is no reason to stay open, and it does not change the exit code
  // either.
  steps.persist_session = []() -> Result<void, lib::AppError> { return unexpected(lib::internal_error()); };
  begin_shutdown(desktop.app(), steps);
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
}

TEST_F(Shell, UnsavedChangesAskOnceUntilAnswered) {
  guard().unsaved.store(true);
  // Hidden first, so that finding it visible afterwards proves that asking the question brought
  // the window back.
  ASSERT_TRUE(desktop.window("settings").hide());
  EXPECT_EQ(desktop.windows().request_close("settings"), CloseDecision::Prevent);
  // A second close request, even from another window, is refused too but adds no second question
  // while the first is open.
  EXPECT_EQ(desktop.windows().request_close("overlay"), CloseDecision::Prevent);
  EXPECT_EQ(review_questions(), 1u);
  EXPECT_TRUE(desktop.window("settings").state().visible);

  const platform::CallingWindow settings{"settings"};
  // Answering false means staying. It also closes the open question, which is why app_exit() can
  // raise a new one and the count reaches 2.
  ASSERT_TRUE(resolve_close_request(false, settings, desktop.app(), guard()));
  EXPECT_FALSE(exited());
  EXPECT_TRUE(app_exit(desktop.app()));
  EXPECT_EQ(review_questions(), 2u);
  EXPECT_FALSE(exited());

  // The answer is accepted from the settings window only. The refused attempt leaves the question
  // open, since the same answer from the right window succeeds next and leads to the exit.
  EXPECT_EQ(resolve_close_request(true, platform::CallingWindow{"overlay"}, desktop.app(), guard()).error().kind,
            lib::ErrorKind::Forbidden);
  ASSERT_TRUE(resolve_close_request(true, settings, desktop.app(), guard()));
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
}

TEST_F(Shell, LeavingWithoutAnOpenQuestionDoesNothing) {
  // With no question pending the call succeeds but has no effect, so a stray "leave" answer cannot
  // start a shutdown.
  ASSERT_TRUE(resolve_close_request(true, platform::CallingWindow{"settings"}, desktop.app(), guard()));
  EXPECT_FALSE(desktop.session().shutting_down.load());
}

TEST_F(Shell, ClosingTheMainWindowHidesItWhileAnotherWindowShows) {
  show("overlay");
  // The close is refused and turned into hiding: the window disappears from the screen and from
  // the taskbar while the application keeps running.
  EXPECT_EQ(desktop.windows().request_close("settings"), CloseDecision::Prevent);
  EXPECT_FALSE(desktop.window("settings").state().visible);
  EXPECT_TRUE(desktop.window("settings").state().skip_taskbar);
  EXPECT_FALSE(desktop.session().shutting_down.load());

  // The overlay goes away so that the practice window is the only other one that can keep the
  // application running.
  ASSERT_TRUE(desktop.window("overlay").hide());
  platform::WindowSpec practice;
  practice.label = "practice";
  ASSERT_TRUE(desktop.windows().create_window(practice));
  // Creating the window is followed by showing it, since what counts here is whether another
  // window is visible.
  show("practice");
  show("settings");
  EXPECT_EQ(desktop.windows().request_close("settings"), CloseDecision::Prevent);
  EXPECT_FALSE(desktop.window("settings").state().visible);

  // The practice window goes alone while the main window shows, and the pages hear that it is gone.
  show("settings");
  EXPECT_EQ(desktop.windows().request_close("practice"), CloseDecision::Allow);
  EXPECT_FALSE(desktop.windows().memory_window("practice"));
  EXPECT_EQ(desktop.app().events().back().name, "practice-closed");
  EXPECT_FALSE(desktop.session().shutting_down.load());

  // With nothing else visible, closing the main window shuts down.
  EXPECT_EQ(desktop.windows().request_close("settings"), CloseDecision::Prevent);
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
}

TEST_F(Shell, ShutdownCancelsTheRunningHistoryJob) {
  auto work = desktop.app().states().find<history_ai::HistoryWork>();
  ASSERT_TRUE(work);
  auto job = history_ai::HistoryWorkClaim::claim(*work, *work->job.lock(),
                                                 desktop.app().states().find<lib::BackgroundWork>().get());
  ASSERT_TRUE(job);
  // No steps are passed, so the default ones have to find the registered HistoryWork and cancel
  // the token of the job claimed above.
  begin_shutdown(desktop.app());
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
  EXPECT_TRUE(job->token().is_cancelled());
}

TEST_F(Shell, ShutdownStopsTheRemindersBeforeTheSessionAndEndsImports) {
  auto& states = desktop.app().states();
  auto reminders = states.find<reminders::ReminderState>();
  auto imports = states.find<profile::CvImports>();
  ASSERT_TRUE(reminders && imports);
  // The session receives a copy of this token. Both share one state, so a cancel made through the
  // session can be observed here.
  const rt::CancellationToken session_stop;
  *desktop.session().stop_token.lock() = session_stop;
  const auto steps = shutdown_steps(desktop.app());
  std::optional<std::size_t> reminders_at, session_at;
  // Cancellations are run one by one, without a real shutdown, to find the index at which each
  // token first becomes cancelled. The empty-optional checks keep the first index and ignore later
  // ones.
  for (std::size_t i = 0; i < steps.cancellations.size(); ++i) {
    steps.cancellations[i]();
    if (!reminders_at && reminders->token.is_cancelled()) reminders_at = i;
    if (!session_at && session_stop.is_cancelled()) session_at = i;
  }
  ASSERT_TRUE(reminders_at && session_at);
  // Strictly less: one step that cancelled both would give equal indexes and fail.
  EXPECT_LT(*reminders_at, *session_at);

  // Imports are ended by the stops group, so running the whole cancellation list must have left
  // them untouched.
  EXPECT_FALSE(imports->shutdown.stop_requested());
  for (const auto& stop : steps.stops) stop();
  EXPECT_TRUE(imports->shutdown.stop_requested());
}

TEST_F(Shell, ShutdownStopsVoiceFollowing) {
  auto work = desktop.app().states().find<teleprompter_voice::VoiceFollowWork>();
  ASSERT_TRUE(work);
  auto job = teleprompter_voice::register_voice_follow(work, *base::parse_uuid("0f8fad5b-d9cb-469f-a165-70867728950e"));
  ASSERT_TRUE(job);
  begin_shutdown(desktop.app());
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
  // The token is read through the job the test still holds, after the exit, so the cancel must
  // have happened within the shutdown.
  EXPECT_TRUE(job->token().is_cancelled());
}

TEST_F(Shell, ClosingTheOverlayShutsDown) {
  show("overlay");
  // The request is answered with Prevent even though the application is leaving; the exit comes
  // from the shutdown that the request starts.
  EXPECT_EQ(desktop.windows().request_close("overlay"), CloseDecision::Prevent);
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
}

TEST_F(Shell, DroppingOneFileOnTheSettingsWindowGrantsIt) {
  auto& grant = *desktop.app().states().find<profile::CvFileGrant>();
  desktop.windows().drop_files("settings", {"/tmp/cv.pdf"});
  EXPECT_EQ(grant.path, std::filesystem::path("/tmp/cv.pdf"));
  // Two files at once are ambiguous. They grant nothing, and they also clear the grant from the
  // single file dropped before.
  desktop.windows().drop_files("settings", {"/tmp/a.pdf", "/tmp/b.pdf"});
  EXPECT_FALSE(grant.path);
  // The grant is empty at this point, so its staying empty shows that a drop on the overlay grants
  // nothing.
  desktop.windows().drop_files("overlay", {"/tmp/cv.pdf"});
  EXPECT_FALSE(grant.path);
}

TEST_F(Shell, TrayQuitSkipsTheCloseGuard) {
  // With this flag set a close request would raise a question; quitting from the tray goes
  // straight to the exit.
  guard().unsaved.store(true);
  ASSERT_TRUE(desktop.app().memory().tray.choose("quit"));
  EXPECT_EQ(desktop.windows().wait_for_exit(5s), 0);
  EXPECT_EQ(review_questions(), 0u);
}

TEST_F(Shell, TrayClicksAndItems) {
  using Event = platform::TrayIconEvent;
  auto& tray = desktop.app().memory().tray;
  // Only releasing the left button of a single click opens the main window. Every other row
  // changes one thing, the button state, the button or the event kind, and must leave the window
  // hidden.
  const struct {
    Event event;
    bool shows;
  } clicks[] = {
      {{Event::Kind::Click, Event::Button::Left, Event::ButtonState::Up}, true},
      {{Event::Kind::Click, Event::Button::Left, Event::ButtonState::Down}, false},
      {{Event::Kind::Click, Event::Button::Right, Event::ButtonState::Up}, false},
      {{Event::Kind::DoubleClick, Event::Button::Left, Event::ButtonState::Up}, false},
      {{Event::Kind::Enter, Event::Button::Left, Event::ButtonState::Up}, false},
  };
  for (const auto& click : clicks) {
    ASSERT_TRUE(desktop.window("settings").hide());
    // Tray events are raised on the UI thread, so the handler may touch windows directly.
    rt::run_on_ui(desktop.windows().ui(), [&] { tray.raise(click.event); });
    EXPECT_EQ(desktop.window("settings").state().visible, click.shows);
  }
  // The last click row left the window hidden. Setting the taskbar flag as well shows that the
  // menu item restores both visibility and the taskbar entry.
  ASSERT_TRUE(desktop.window("settings").set_skip_taskbar(true));
  rt::run_on_ui(desktop.windows().ui(), [&] { tray.choose("settings"); });
  EXPECT_TRUE(desktop.window("settings").state().visible);
  EXPECT_FALSE(desktop.window("settings").state().skip_taskbar);
  rt::run_on_ui(desktop.windows().ui(), [&] { tray.choose("no_such_item"); });
  EXPECT_FALSE(exited());
}

}  // namespace
}  // namespace parlune::lifecycle
