/*
 * Tests following the speaker's voice from the speech check on a window of samples, through the
 * capture thread, up to the whole command with its job slot. Sound comes from an in-memory audio
 * host, texts from a scripted engine, and the page's messages land in a sink the test can wait on.
 * Jobs run on their own threads, so the tests wait for a message or an engine request before the
 * next step instead of sleeping. Jobs register in a shared slot, which has to be empty again after
 * a refusal or an end.
 */
#include "teleprompter_voice/voice_follow_commands.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>

#include "app_session/app_session_state.h"
#include "assistant/config_store.h"
#include "db/settings.h"
#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "local_stt/model_catalog.h"
#include "local_stt/model_paths.h"
#include "os/overlay_dock.h"
#include "os/window.h"
#include "platform/memory/audio_devices.h"
#include "preferences/preferences_store.h"
#include "support/temp_database.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/tiny_whisper_model.h"
#include "teleprompter_voice/voice_follow_capture.h"
#include "teleprompter_voice/voice_follow_work.h"

namespace parlune::teleprompter_voice {
namespace {

using platform::memory::Direction;
using namespace std::chrono_literals;

constexpr const char* kJob = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr float kLoud = 0.25f;  // a block's mean square far above 4e-6

// A window of 40,000 samples whose first `speech` blocks of 512 are loud.
std::vector<float> window_with(std::size_t speech, float level = kLoud) {
  // The level is constant within the loud part, so a block's mean square is simply the level
  // squared: 0.25 gives 0.0625.
  std::vector<float> samples(kWindowSamples, 0.0f);
  std::fill_n(samples.begin(), speech * kSpeechBlock, level);
  return samples;
}

// The samples start after the 44-byte WAV header, low byte first. The cast to 16 bits signed
// brings negative samples back.
std::int16_t first_sample(const WavWindow& wav) { return static_cast<std::int16_t>(wav[44] | wav[45] << 8); }

TEST(WindowHoldsSpeech, SevenOfItsBlocks) {
  EXPECT_FALSE(window_holds_speech(window_with(6)));
  EXPECT_TRUE(window_holds_speech(window_with(7)));
  // The last block holds the remaining 64 samples and counts on its own.
  auto tail = window_with(6);
  // 40,000 samples are 78 blocks of 512 and a rest of 64, so filling the rest adds a seventh loud
  // block to the six at the start.
  std::fill(tail.end() - 64, tail.end(), kLoud);
  EXPECT_TRUE(window_holds_speech(tail));
  // The threshold is a mean square of 4e-6 per block.
  EXPECT_FALSE(window_holds_speech(std::vector<float>(kWindowSamples, 0.0019f)));
  // 0.0021 squared is 4.41e-6, just above the threshold; 0.0019 squared is 3.61e-6, just below it.
  EXPECT_TRUE(window_holds_speech(std::vector<float>(kWindowSamples, 0.0021f)));
}

// Collects the page's messages and lets the test wait for them.
class EventSink final : public platform::PageChannelSink {
 public:
  // Runs on the job's thread while the test reads, hence the lock. Messages are kept as JSON text:
  // a null becomes null, a string keeps its quotes.
  bool deliver(std::uint64_t, const nlohmann::ordered_json& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message.dump());
    arrived_.notify_all();
    return !gone_;
  }
  void end(std::uint64_t) override {}
  // Counts messages since the sink was made, not since the call, so one that came earlier is not
  // missed. False after 20 seconds without enough of them.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, 20s, [&] { return messages_.size() >= count; });
  }
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
  bool gone_ = false;
};

// A window and a frame's remainder: what makes the window whole at 16 kHz.
std::vector<float> padded(std::vector<float> window) {
  // 40,000 samples become 40,512, the added ones silent.
  window.resize(window.size() + kSpeechBlock, 0.0f);
  return window;
}

TEST(VoiceFollowCapture, OffersOnlyWindowsWithSpeechAndEndsOnAFailure) {
  auto host = std::make_shared<platform::memory::MemoryAudioHost>();
  // Played in real time: two windows never fit the five seconds of the ring at once.
  using platform::memory::PlaySamples;
  // The two windows differ in level, 0.5 and 0.25, so the first sample of an offered window tells
  // which of them it is.
  host->add_device({"Mic",
                    Direction::Input,
                    {16'000, 1, platform::SampleFormat::F32},
                    false,
                    {},
                    {},
                    {},
                    {PlaySamples{window_with(6, 0.5f)}, PlaySamples{padded(window_with(7, kLoud))}}});
  rt::CancellationToken token;
  auto [sender, receiver] = rt::channel<WavWindow>(kWindowChannelCapacity);
  auto [ready_sender, ready] = rt::oneshot<bool>();
  // The sender and the ready signal are moved into the thread; host and token are captured by
  // reference and have to outlive it.
  auto capture =
      std::async(std::launch::async, [&, windows = std::move(sender), signal = std::move(ready_sender)]() mutable {
        return run_voice_follow_capture(host, std::string("Mic"), token, windows, std::move(signal));
      });
  const auto stop = [&](void*) { token.cancel(); };
  // A failed ASSERT returns from the test early, and the future of std::async then blocks until
  // the capture ends. This guard is declared after the future, so it is destroyed first and
  // cancels the token; the other way round the test would hang. The pointer only has to be
  // non-null for the deleter to run.
  std::unique_ptr<void, decltype(stop)> stop_on_exit(&token, stop);
  // Waits until the capture reports that it is running; a failed start would end the test here.
  ASSERT_TRUE(ready.recv());
  // Six speech blocks are dropped, seven go on: the second window is the one offered.
  auto offered = receiver.recv_until(std::chrono::steady_clock::now() + 30s);
  ASSERT_TRUE(offered);
  // 44 bytes of header and 40,000 samples of two bytes each.
  EXPECT_EQ(offered->size(), 80'044u);
  // 0.25 × 32767 is 8191.75, cut to 8191. The dropped window at 0.5 would have given 16383.
  EXPECT_EQ(first_sample(*offered), static_cast<std::int16_t>(kLoud * 32767.0f));
  EXPECT_FALSE(receiver.try_recv());

  // Unplugging is what ends the capture here, not the token, so its result is the microphone
  // error.
  host->remove_device(Direction::Input, "Mic", "unplugged");
  EXPECT_EQ(capture.get().error(), lib::voice_follow_error("microphone"));
}

// Gives its texts in turn, then waits on the token.
class ScriptedEngine final : public ai::TranscriptionProvider {
 public:
  explicit ScriptedEngine(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  ai::TranscriptionEngine engine() const override { return ai::TranscriptionEngine::localWhisper; }
  Result<ai::TranscriptionResult, ai::ProviderError> transcribe(ai::TranscriptionRequest request,
                                                                rt::CancellationToken token) const override {
    // The interface makes this method const, so the lock, the request list and the position in the
    // texts are mutable. The request is recorded before the answer, so a test can see a call that
    // is still blocked.
    std::unique_lock lock(mutex_);
    requests_.push_back(request);
    asked_.notify_all();
    if (next_ < texts_.size()) {
      ai::TranscriptionResult result;
      result.text = texts_[next_++];
      return result;
    }
    // Released before the wait, or requests() and wait_for_requests() would block for as long as
    // this call waits for the token.
    lock.unlock();
    token.wait();
    return unexpected(ai::ProviderError::cancelled());
  }
  std::vector<ai::TranscriptionRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool wait_for_requests(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return asked_.wait_for(lock, 20s, [&] { return requests_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable asked_;
  std::vector<std::string> texts_;
  mutable std::size_t next_ = 0;
  mutable std::vector<ai::TranscriptionRequest> requests_;
};

// Sets up what the command asks for before it opens the microphone: a visible overlay, the
// teleprompter mode, a model file, a free slot and no running session. A test then takes one of
// these away and looks at the error.
class VoiceFollow : public ::testing::Test {
 protected:
  VoiceFollow() {
    app->set_app_data_folder(folder.path());
    app->states().add(std::make_shared<db::DbRepo>(db.repo()));
    app->states().add(work);
    app->states().add(std::make_shared<lib::BackgroundWork>());
    app->states().add(sessions);
    host->add_device({"Mic", Direction::Input, {16'000, 1, platform::SampleFormat::F32}, false, {}, {}, {}, {}});
    platform::WindowSpec overlay;
    overlay.label = "overlay";
    EXPECT_TRUE(app->memory().windows.create_window(overlay));
    set_mode("teleprompter");
    const auto model = local_stt::local_model_path(*app, preferences::LocalWhisperModel::base);
    std::filesystem::create_directories(model->parent_path());
    // The file only has to exist: the scripted engine's factory ignores the path, so the content
    // is not read as a model.
    std::ofstream(*model) << "model";
  }
  // The ASSERT leaves only this helper when it fails; the calling test goes on.
  void set_mode(const char* mode) {
    ASSERT_TRUE(
        db::set_setting(db.repo(), std::string(assistant::kAssistantConfigKey), nlohmann::json{{"mode", mode}}.dump()));
  }
  // Puts a new engine into the fixture at each call. A running job keeps its own through the
  // copied pointer, so a test has to read the engine's requests before it calls follow() or starts
  // another job.
  VoiceFollowParts parts(std::vector<std::string> texts = {}) {
    engine = std::make_shared<ScriptedEngine>(std::move(texts));
    return VoiceFollowParts{
        host, [engine = engine](const std::filesystem::path&, preferences::LocalWhisperModel) {
          return Result<std::shared_ptr<const ai::TranscriptionProvider>, ai::ProviderError>(engine);
        }};
  }
  // Runs the command on the calling thread, which suits calls that are refused. An accepted job
  // would return only once something else ended it.
  Result<void, lib::AppError> follow(const std::string& id = kJob, std::string window = "overlay") {
    return teleprompter_voice_follow({std::move(window)}, id, platform::PageChannel(sink), *app, parts());
  }
  // Starts a job that listens once its null message is out.
  std::future<Result<void, lib::AppError>> start_listening(std::vector<std::string> texts = {},
                                                           const std::string& id = kJob) {
    // Taken before the thread starts; read later, the count might already include the new job's
    // null and the wait would ask for one message too many.
    const auto heard_before = sink->messages().size();
    // The capture list is evaluated on the calling thread, so the fixture's engine is already the
    // new one when this function returns.
    auto running = std::async(std::launch::async, [this, id, p = parts(std::move(texts))] {
      return teleprompter_voice_follow({"overlay"}, id, platform::PageChannel(sink), *app, p);
    });
    EXPECT_TRUE(sink->wait_for(heard_before + 1));
    return running;
  }

  test::TempDir folder;
  test::TempDatabase db;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<VoiceFollowWork> work = std::make_shared<VoiceFollowWork>();
  // Members are built in the order of declaration, and the session state takes the app, so it has
  // to stay below it.
  std::shared_ptr<app_session::AppSessionState> sessions = std::make_shared<app_session::AppSessionState>(app);
  std::shared_ptr<platform::memory::MemoryAudioHost> host = std::make_shared<platform::memory::MemoryAudioHost>();
  std::shared_ptr<EventSink> sink = std::make_shared<EventSink>();
  std::shared_ptr<ScriptedEngine> engine;
};

// Each condition is put back before the next is broken, so only one reason for a refusal holds at
// a time. The removed model files come last and are not restored.
TEST_F(VoiceFollow, RefusedBeforeTheMicrophone) {
  const auto unavailable = lib::voice_follow_error("unavailable");
  EXPECT_EQ(follow(kJob, "settings").error(), unavailable) << "another window";
  EXPECT_EQ(follow("not-a-uuid").error(), unavailable) << "an id that is no UUID";
  *sessions->active_session_id.lock() = "session";
  EXPECT_EQ(follow().error(), lib::voice_follow_error("busy")) << "beside a session";
  // The lock is a temporary that is gone at the end of the statement, so it is not held while the
  // next command runs.
  sessions->active_session_id.lock()->reset();
  set_mode("interview");
  EXPECT_EQ(follow().error(), unavailable) << "not the teleprompter mode";
  set_mode("teleprompter");
  ASSERT_TRUE(app->memory().windows.window("overlay")->hide());
  EXPECT_EQ(follow().error(), unavailable) << "a hidden overlay";
  ASSERT_TRUE(app->memory().windows.window("overlay")->show());
  std::filesystem::remove_all(folder.path() / "models");
  EXPECT_EQ(follow().error(), lib::voice_follow_error("model")) << "no model file";
  // Not even the null that marks a listening job was sent.
  EXPECT_TRUE(sink->messages().empty());
  EXPECT_FALSE(*work->slot().lock()) << "every refusal leaves the slot empty";
}

TEST_F(VoiceFollow, HeardTextsGoToThePageAsTheEngineGaveThem) {
  // The blank first text is expected to bring no message, while the second arrives with its own
  // blanks untouched.
  auto running = start_listening({"   ", " Saya siap. "});
  // One window at a time: the ring holds five seconds.
  host->deliver(Direction::Input, "Mic", padded(window_with(7)));
  // The first window has reached the engine, so the second can be delivered without both sharing
  // the ring.
  ASSERT_TRUE(engine->wait_for_requests(1));
  host->deliver(Direction::Input, "Mic", padded(window_with(7)));
  ASSERT_TRUE(sink->wait_for(2));
  EXPECT_EQ(sink->messages(), (std::vector<std::string>{"null", "\" Saya siap. \""}));
  const auto sent = engine->requests().at(0);
  EXPECT_EQ(sent.wav->size(), 80'044u);
  // 40,000 samples at 16,000 a second are 2.5 seconds.
  EXPECT_EQ(sent.duration_ms, 2'500u);
  EXPECT_EQ(sent.source, audio::CaptureKind::Mic);

  // Another job waits until this one is stopped, by any spelling of its id.
  EXPECT_EQ(follow("6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b").error(), lib::voice_follow_error("busy"));
  // The right id from the settings window has to leave the job running, as has a foreign id from
  // the overlay in the next line.
  teleprompter_voice_stop({"settings"}, kJob, *app);
  teleprompter_voice_stop({"overlay"}, "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b", *app);
  EXPECT_EQ(running.wait_for(0s), std::future_status::timeout) << "only its own id stops a job";
  // Braces and capitals parse to the same UUID, so this stops the job. Its result is a success,
  // not a cancellation error.
  teleprompter_voice_stop({"overlay"}, "{0F8FAD5B-D9CB-469F-A165-70867728950E}", *app);
  EXPECT_TRUE(running.get());
  EXPECT_FALSE(*work->slot().lock());
}

TEST_F(VoiceFollow, DockingHidingAndAnUnpluggedMicrophoneEndTheJob) {
  // Docking the overlay ends the job without an error.
  auto docked = start_listening();
  (void)os::dock_overlay(*app, *sessions, true);
  EXPECT_TRUE(docked.get());

  auto hidden = start_listening();
  {
    // Hiding takes the locked window mode. The scope releases it before the test waits for the
    // job's end.
    auto mode = sessions->window_mode.lock();
    ASSERT_TRUE(os::set_window_hidden(*app, *mode, app->memory().windows.window("overlay"), true));
  }
  EXPECT_TRUE(hidden.get());
  // A hidden overlay would refuse the next job.
  ASSERT_TRUE(app->memory().windows.window("overlay")->show());

  auto unplugged = start_listening();
  // Unlike docking and hiding, a lost microphone ends the job with an error.
  host->remove_device(Direction::Input, "Mic", "unplugged");
  EXPECT_EQ(unplugged.get().error(), lib::voice_follow_error("microphone"));
  EXPECT_FALSE(*work->slot().lock());
}

TEST_F(VoiceFollow, TheGeneratedModelLoadsAndABrokenFileIsRefused) {
  // The tiny catalog applies for as long as this object lives, so it has to span both runs of the
  // command.
  local_stt::ScopedModelCatalog catalog{test::tiny_model_catalog()};
  ASSERT_TRUE(
      db::set_setting(db.repo(), std::string(preferences::kAppPreferencesKey), R"({"localWhisperModel":"tiny"})"));
  const auto model = *local_stt::local_model_path(*app, preferences::LocalWhisperModel::tiny);
  std::ofstream(model, std::ios::binary) << test::tiny_whisper_model_bytes();
  // Gives no engine factory, so the command loads the model file itself instead of getting the
  // scripted engine.
  const auto local = [this] { return VoiceFollowParts{host}; };
  auto running = std::async(std::launch::async, [&] {
    return teleprompter_voice_follow({"overlay"}, kJob, platform::PageChannel(sink), *app, local());
  });
  ASSERT_TRUE(sink->wait_for(1));
  host->deliver(Direction::Input, "Mic", padded(window_with(7)));
  // The stop may come before or after the window has been decoded; the job has to end without an
  // error in both cases.
  teleprompter_voice_stop({"overlay"}, kJob, *app);
  EXPECT_TRUE(running.get());

  // The first 1000 bytes only, so the file exists and the refusal has to come from loading it.
  std::ofstream(model, std::ios::binary | std::ios::trunc) << test::tiny_whisper_model_bytes().substr(0, 1000);
  const auto broken = teleprompter_voice_follow({"overlay"}, kJob, platform::PageChannel(sink), *app, local());
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().kind, lib::ErrorKind::VoiceFollow) << "the engine's own error";
}

TEST(VoiceFollowWork, ANewJobMayRegisterOnceTheOldOneIsStopped) {
  auto work = std::make_shared<VoiceFollowWork>();
  const auto first = *base::parse_uuid(kJob);
  const auto second = *base::parse_uuid("6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b");
  auto old_guard = register_voice_follow(work, first);
  ASSERT_TRUE(old_guard);
  EXPECT_EQ(register_voice_follow(work, second).error(), lib::voice_follow_error("busy"));
  // A stop is enough to let another job register, though the old guard is still alive.
  stop_voice_follow(*work, first);
  {
    auto new_guard = register_voice_follow(work, second);
    ASSERT_TRUE(new_guard);
    old_guard = unexpected(lib::voice_follow_error("busy"));  // the old command ends: the new job stays
    ASSERT_TRUE(*work->slot().lock());
    // Destroying the old guard must not empty a slot that by now belongs to the second id.
    EXPECT_EQ((*work->slot().lock())->id, second);
  }
  // The new guard left its scope and emptied the slot, since the job there was its own.
  EXPECT_FALSE(*work->slot().lock());
}

}  // namespace
}  // namespace parlune::teleprompter_voice
