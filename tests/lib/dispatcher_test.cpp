/*
 * Drives commands from a page's call to its answer: the registry accepts handlers that fit the
 * command table, the dispatcher converts the JSON arguments, runs the handler and sends one answer
 * through the call's responder. A call that cannot be bound to its handler ends as a Rejection
 * with a text, while an error from the handler ends as a Failure with the error object. Handlers
 * may also ask for shared state, the calling window, the app handle or a page channel. Commands
 * need to be registered before a call names them, and an unregistered name is handed back to the
 * transport.
 */
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "lib/error_conversions.h"
#include "records/record.h"
#include "rt/cancellation_token.h"
#include "support/test_app.h"

namespace parlune::lib {
namespace {

using testing::call_command;
using testing::TestApp;
using Kind = platform::CommandAnswer::Kind;
using nlohmann::json;

platform::CommandAnswer rejection(std::string text) { return {Kind::Rejection, std::move(text)}; }
platform::CommandAnswer json_answer(std::string text) { return {Kind::Json, std::move(text)}; }

// Serves as both a handler argument and a result; the PARLUNE_RECORD line below names the fields
// that are read from and written to JSON, in that order.
struct Stamp {
  std::string profileId;
  bool consent = false;
};
PARLUNE_RECORD(Stamp, profileId, consent)

class Dispatcher : public ::testing::Test {
 protected:
  std::shared_ptr<TestApp> app_ = std::make_shared<TestApp>();
  CommandRegistry commands_;
};

TEST_F(Dispatcher, TakesJsonArgumentsByKeyOrRejectsTheCall) {
  // Atomic because the handler may run on a pool thread while the test reads the count on its own.
  std::atomic<int> runs = 0;
  ASSERT_TRUE(commands_.add(
      "start_session",
      [&](std::string profile_id, std::optional<bool> consent) -> Result<std::string, AppError> {
        ++runs;
        return profile_id + "|" + (consent ? (*consent ? "true" : "false") : "absent");
      },
      arg<std::string>("profileId"), optional_arg<bool>("consentAccepted")));

  const std::string missing =
      "invalid args `profileId` for command `start_session`: "
      "command start_session missing required key profileId";
  // A null counts as absent for an optional key but as a wrong type for a required one. An array
  // argument is treated like an object without the key, key names are case-sensitive, and the
  // undeclared planId in the last case is ignored.
  const struct {
    json arguments;
    platform::CommandAnswer answer;
  } cases[] = {
      {json::object(), rejection(missing)},
      {json::array(), rejection(missing)},
      {{{"profileid", "p1"}}, rejection(missing)},
      {{{"profileId", 5}},
       rejection("invalid args `profileId` for command `start_session`: invalid type: integer `5`, expected a string")},
      {{{"profileId", nullptr}},
       rejection("invalid args `profileId` for command `start_session`: invalid type: null, expected a string")},
      {{{"profileId", "p1"}, {"consentAccepted", 1}},
       rejection("invalid args `consentAccepted` for command `start_session`: "
                 "invalid type: integer `1`, expected a boolean")},
      {{{"profileId", "p1"}}, json_answer(R"("p1|absent")")},
      {{{"profileId", "p1"}, {"consentAccepted", nullptr}}, json_answer(R"("p1|absent")")},
      {{{"profileId", "p1"}, {"consentAccepted", false}, {"planId", 7}}, json_answer(R"("p1|false")")},
  };
  int expected_runs = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(call_command(commands_, *app_, "start_session", c.arguments), c.answer) << c.arguments;
    // Three of the nine cases answer with JSON, so the handler must have run three times by the
    // end.
    if (c.answer.kind == Kind::Json) ++expected_runs;
  }
  EXPECT_EQ(runs, expected_runs) << "a rejected call never runs its handler";
}

TEST_F(Dispatcher, LeavesUnknownAndUnregisteredNamesToTheTransport) {
  ASSERT_TRUE(commands_.add("app_exit", []() -> Result<void, AppError> { return {}; }));
  // Near misses of a registered name and names without a handler must get the same treatment.
  for (const std::string name :
       {"app_exi", "App_exit", "app_exit ", "cancel_local_model_download_", "app", "preferences_get"}) {
    auto [responder, reply] = rt::oneshot<platform::CommandAnswer>();
    platform::CommandCall call{name, json::object(), {"settings"}, std::move(responder), nullptr};
    // The move is merely a cast to an rvalue; on false the dispatcher must not have taken the
    // responder out, or the send below would have nothing to answer with.
    EXPECT_FALSE(invoke_dispatcher(commands_, *app_, std::move(call))) << name;
    // The call is untouched: the transport still holds its responder and answers it.
    EXPECT_TRUE(call.responder.send(rejection("command not found"))) << name;
    EXPECT_EQ(reply.recv()->body, "command not found");
  }
  EXPECT_EQ(call_command(commands_, *app_, "app_exit"), json_answer("null"));
}

TEST_F(Dispatcher, AnswersAtOnceCommandsOnTheCallingThreadAndRunsTasksOnThePool) {
  // Links the two handlers: the start call blocks on this token until the cancel call fires it.
  rt::CancellationToken analysis;
  // Written on a pool thread and read by the test, hence atomic; cancel_thread can be a plain
  // value because its handler runs on the test's own thread.
  std::atomic<std::thread::id> start_thread;
  std::thread::id cancel_thread;
  commands_.add(
      "job_analysis_start",
      [&](Stamp) -> Result<std::string, AppError> {
        start_thread = std::this_thread::get_id();
        // If the dispatcher ran this handler on the calling thread, the first invoke would never
        // return, since the cancel is issued after it.
        analysis.wait();
        return unexpected(analysis_error("cancelled"));
      },
      arg<Stamp>("request"));
  commands_.add(
      "job_analysis_cancel",
      [&](std::string) -> Result<void, AppError> {
        cancel_thread = std::this_thread::get_id();
        analysis.cancel();
        return {};
      },
      arg<std::string>("requestId"));

  auto [start_responder, start_reply] = rt::oneshot<platform::CommandAnswer>();
  ASSERT_TRUE(invoke_dispatcher(commands_, *app_,
                                {"job_analysis_start",
                                 {{"request", {{"profileId", "p1"}, {"consent", false}}}},
                                 {"settings"},
                                 std::move(start_responder),
                                 nullptr}));

  // The start call is still running (it waits for the cancel), yet the cancel is
  // answered before the dispatcher returns, on this thread.
  auto [cancel_responder, cancel_reply] = rt::oneshot<platform::CommandAnswer>();
  ASSERT_TRUE(invoke_dispatcher(
      commands_, *app_,
      {"job_analysis_cancel", {{"requestId", "r1"}}, {"settings"}, std::move(cancel_responder), nullptr}));
  EXPECT_EQ(cancel_thread, std::this_thread::get_id());
  // The deadline has already arrived, so this succeeds only if the answer was sent before
  // invoke_dispatcher returned.
  EXPECT_EQ(cancel_reply.recv(nullptr, std::chrono::steady_clock::now()).value(), json_answer("null"));

  // Blocks until the start handler has finished, which also keeps the locals it captured by
  // reference alive for as long as it uses them.
  EXPECT_EQ(start_reply.recv().value(),
            (platform::CommandAnswer{
                Kind::Failure,
                R"({"code":"JobAnalysis","messageId":"error.analysis.cancelled","details":"analysis.cancelled"})"}));
  EXPECT_NE(start_thread.load(), std::this_thread::get_id());
}

TEST_F(Dispatcher, WritesResultsAsJsonOrRawBytesAndFailuresAsTheErrorObject) {
  commands_.add("profile_list", []() -> Result<std::vector<Stamp>, AppError> {
    return std::vector<Stamp>{{"p1", true}};
  });
  commands_.add(
      "session_export_md",
      [](std::string) -> Result<platform::BinaryResult, AppError> {
        // A NUL and a byte that is not valid UTF-8 show that the bytes bypass JSON text
        // altogether.
        return platform::BinaryResult{{'#', 0x00, 0xFF, '\n'}};
      },
      arg<std::string>("sessionId"));
  commands_.add(
      "profile_get",
      [](std::string) -> Result<Stamp, AppError> {
        // Takes the route of a real storage failure: the database error is mapped to an AppError,
        // which answers with its code and message id and no details.
        return unexpected(map_storage_error(db::DbError::lock_poisoned()));
      },
      arg<std::string>("id"));
  // An exception that escapes a handler must become the generic Internal error, and its text must
  // not reach the page.
  commands_.add(
      "profile_delete", [](std::string) -> Result<void, AppError> { throw std::runtime_error("secret detail"); },
      arg<std::string>("id"));

  EXPECT_EQ(call_command(commands_, *app_, "profile_list"), json_answer(R"([{"profileId":"p1","consent":true}])"));
  // The explicit length of 4 keeps the bytes after the NUL, which the plain string constructor
  // would cut off.
  EXPECT_EQ(call_command(commands_, *app_, "session_export_md", {{"sessionId", "s"}}),
            (platform::CommandAnswer{Kind::Binary, std::string("#\0\xFF\n", 4)}));
  EXPECT_EQ(call_command(commands_, *app_, "profile_get", {{"id", "x"}}),
            (platform::CommandAnswer{Kind::Failure, R"({"code":"Database","messageId":"error.database"})"}));
  EXPECT_EQ(call_command(commands_, *app_, "profile_delete", {{"id", "x"}}),
            (platform::CommandAnswer{Kind::Failure, R"({"code":"Internal","messageId":"error.internal"})"}));
}

// Shared state is looked up by its type, so a type of its own keeps this test's entry apart from
// others.
struct Counter {
  int value = 0;
};

TEST_F(Dispatcher, HandsOverSharedStateByTypeAndRejectsACallWhenItIsMissing) {
  commands_.add(
      "preset_list",
      [](Counter& counter, const platform::CallingWindow& window, AppHandle& app) -> Result<std::string, AppError> {
        ++counter.value;
        app.emit("presets-changed", nullptr);
        return window.label;
      },
      state<Counter>, calling_window, app_handle);

  // No Counter has been added yet, so the call is rejected before the handler runs and the text
  // names the type that could not be found.
  const auto missing = call_command(commands_, *app_, "preset_list");
  ASSERT_EQ(missing->kind, Kind::Rejection);
  EXPECT_NE(missing->body.find("Counter"), std::string::npos) << missing->body;

  auto counter = std::make_shared<Counter>();
  // The test keeps its own pointer to the same object, which is how it sees the increment made by
  // the handler.
  app_->states().add(counter);
  EXPECT_EQ(call_command(commands_, *app_, "preset_list", json::object(), "practice"), json_answer(R"("practice")"));
  EXPECT_EQ(counter->value, 1);
  // One event after two calls confirms that the rejected first call emitted nothing.
  ASSERT_EQ(app_->events().size(), 1u);
  EXPECT_EQ(app_->events()[0].name, "presets-changed");
}

// A page's channel: references are {"ref": n}; messages are recorded in order.
class RecordingChannels final : public platform::ChannelOpener, public platform::PageChannelSink {
 public:
  Result<platform::PageChannel, std::string> open(const json& reference) override {
    if (!reference.is_object() || !reference.contains("ref")) return unexpected(std::string("not a channel"));
    // The aliasing constructor points at this object but shares ownership with shared_self_, so an
    // open channel keeps the recorder alive. Setting shared_self_ first is therefore required for
    // ownership; with an empty one the channel would hold a bare pointer.
    return platform::PageChannel(std::shared_ptr<platform::PageChannelSink>(shared_self_, this));
  }
  // Handlers can deliver from a pool thread while the test reads the log, so the access is locked
  // here, in end and in log.
  bool deliver(std::uint64_t index, const nlohmann::ordered_json& message) override {
    std::lock_guard lock(mutex_);
    log_.push_back(std::to_string(index) + ":" + message.dump());
    return true;
  }
  void end(std::uint64_t index) override {
    std::lock_guard lock(mutex_);
    log_.push_back(std::to_string(index) + ":end");
  }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Makes the recorder own itself, a cycle that has to be broken with a reset or the object is
  // never freed.
  std::shared_ptr<RecordingChannels> shared_self_;

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(Dispatcher, StreamsChannelMessagesInIndexOrderAndEndsTheChannelBeforeAnswering) {
  commands_.add(
      "practice_record",
      [](std::string language, platform::PageChannel meter) -> Result<std::string, AppError> {
        // Messages are numbered from 0 in the order sent, so 0.25 is logged as "0:0.25" and the
        // integer -1 as "1:-1", without a decimal point.
        meter.send(0.25);
        meter.send(-1);
        return language;
      },
      arg<std::string>("language"), channel("meter"));

  auto channels = std::make_shared<RecordingChannels>();
  channels->shared_self_ = channels;
  EXPECT_EQ(call_command(commands_, *app_, "practice_record", {{"language", "id"}, {"meter", {{"ref", 1}}}}, "practice",
                         channels),
            json_answer(R"("id")"));
  // The handler never ends the channel itself, yet the end, which takes the next index 2, must be
  // in the log by the time the answer has arrived.
  EXPECT_EQ(channels->log(), (std::vector<std::string>{"0:0.25", "1:-1", "2:end"}));
  // Breaks the ownership cycle so that the recorder is freed with the last outside pointer.
  channels->shared_self_.reset();

  // Three failures share this prefix: the opener refuses the value and its own text is passed on,
  // the call carries no opener, or the key is absent. The recorder in the first needs no
  // shared_self_, because open returns before using it.
  const std::string prefix = "invalid args `meter` for command `practice_record`: ";
  EXPECT_EQ(call_command(commands_, *app_, "practice_record", {{"language", "id"}, {"meter", 3}}, "practice",
                         std::make_shared<RecordingChannels>()),
            rejection(prefix + "not a channel"));
  EXPECT_EQ(call_command(commands_, *app_, "practice_record", {{"language", "id"}, {"meter", {{"ref", 1}}}}),
            rejection(prefix + "expected a channel reference"));
  EXPECT_EQ(call_command(commands_, *app_, "practice_record", {{"language", "id"}}),
            rejection(prefix + "command practice_record missing required key meter"));
}

TEST_F(Dispatcher, RefusesRegistrationsThatDoNotMatchTheTable) {
  // Accepts any arguments, so what decides each registration below is the name and the declared
  // keys, not the handler's signature.
  auto ok = [](auto...) -> Result<void, AppError> { return {}; };
  EXPECT_TRUE(commands_.add("session_rename", ok, arg<std::string>("sessionId"), arg<std::string>("title")));
  // A second registration of the same name is refused even though its keys fit the row.
  EXPECT_FALSE(commands_.add("session_rename", ok, arg<std::string>("sessionId"), arg<std::string>("title")));
  EXPECT_FALSE(commands_.add("not_a_command", ok));
  EXPECT_FALSE(commands_.add("session_delete", ok, arg<std::string>("id")));
  EXPECT_FALSE(commands_.add("session_list", ok, arg<std::string>("profileId")));  // optional in its row
  EXPECT_FALSE(commands_.add("knowledge_delete", ok, arg<std::string>("profileId"), arg<std::string>("id")));
  // The key name is right but its sort is not: the row wants meter as a channel, and a plain
  // string argument does not match that.
  EXPECT_FALSE(commands_.add("practice_record", ok, arg<std::string>("language"), arg<std::string>("meter")));
  EXPECT_FALSE(commands_.add("secret_status", ok, arg<bool>("anything")));

  // A refused registration leaves no trace among the names; it is recorded in problems instead.
  EXPECT_EQ(commands_.registered_names(), std::vector<std::string_view>{"session_rename"});
  // Seven refusals above give seven problems in call order, so index 0 is the duplicate, 1 the
  // unknown name and 2 the wrong key.
  ASSERT_EQ(commands_.problems().size(), 7u);
  EXPECT_EQ(commands_.problems()[0], "command `session_rename` is registered twice");
  EXPECT_EQ(commands_.problems()[1], "command `not_a_command` is not in the command table");
  EXPECT_EQ(commands_.problems()[2], "command `session_delete` declares the keys [id] but its row has [sessionId]");
}

}  // namespace
}  // namespace parlune::lib
