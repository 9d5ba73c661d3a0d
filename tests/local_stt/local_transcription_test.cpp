/*
 * Loads a tiny Whisper model from a temporary folder and runs real decodes through
 * LocalTranscriptionProvider, checking results and errors rather than the words heard. The fixture
 * writes the model file before each test and keeps a replacement catalog in force, because loading
 * compares the file's size and checksum with the catalog entry. Tests of loading then change the
 * file, the catalog or the reported processor features and load again. The audio is one WAV
 * buffer, built once and shared by the requests.
 */
#include "local_stt/local_transcription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <thread>

#include "ai/stt/filter.h"
#include "audio/wav.h"
#include "base/sha256.h"
#include "local_stt/cpu_support.h"
#include "support/speech.h"
#include "support/temp_dir.h"
#include "support/tiny_whisper_model.h"

namespace parlune::local_stt {
namespace {

using ai::ProviderError;

std::shared_ptr<const std::vector<std::uint8_t>> speech_wav() {
  // Built on the first call and kept for the process. Initialisation of a local static is
  // thread-safe, which matters because the overlapping calls below reach this function from three
  // threads.
  static const auto wav = [] {
    auto spoken = test::spoken_samples("Tell me about a project you are proud of.", 16000, 1);
    std::vector<float> samples;
    // Dividing by 32768 maps integer samples into the range from -1 up to just below 1; 16384
    // becomes 0.5.
    for (auto sample : spoken) samples.push_back(static_cast<float>(sample) / 32768.0F);
    if (samples.empty()) samples.assign(16000, 0.1F);  // no speech tools: a plain tone-free segment
    return std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(samples));
  }();
  return wav;
}

ai::TranscriptionRequest request_of(std::shared_ptr<const std::vector<std::uint8_t>> wav) {
  ai::TranscriptionRequest request;
  request.wav = std::move(wav);
  // A fixed figure, not measured from the WAV. The expected text is filtered with the same value,
  // so the two agree whatever the audio's real length is.
  request.duration_ms = 2600;
  request.source = audio::CaptureKind::Mic;
  request.language = "en";
  return request;
}

// A WAV with another format in its header.
std::shared_ptr<const std::vector<std::uint8_t>> wav_with(std::uint16_t channels, std::uint32_t rate) {
  auto bytes = audio::encode_wav(std::vector<float>(3200, 0.1F));
  // In the standard WAV header the channel count starts at byte 22 and the sample rate at byte 24,
  // both little-endian. Only the low byte of the channel count is written, so the value must stay
  // below 256. A rate of 48000, or 0xBB80, is stored as 80 BB 00 00.
  bytes[22] = static_cast<std::uint8_t>(channels);
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

class LocalTranscription : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(model, std::ios::binary) << test::tiny_whisper_model_bytes(); }

  // A failed load is recorded as a test failure but does not stop the caller, which then receives
  // a null engine.
  std::shared_ptr<LocalWhisperEngine> load() {
    auto engine = load_local_engine(model, LocalWhisperModel::tiny);
    EXPECT_TRUE(engine) << engine.error().message;
    return engine ? *engine : nullptr;
  }

  test::TempDir folder;
  ScopedModelCatalog catalog{test::tiny_model_catalog()};
  // Uses folder, so it must be declared after it: members are initialised in declaration order.
  std::filesystem::path model = folder.path() / "ggml-tiny-q5_1.bin";
};

TEST_F(LocalTranscription, TranscribesASegment) {
  LocalTranscriptionProvider provider(load());
  EXPECT_EQ(provider.engine(), ai::TranscriptionEngine::localWhisper);
  // Runs once with a given language and once with none, in which case the engine has to detect it.
  for (auto language : {std::optional<std::string>("en"), std::optional<std::string>()}) {
    auto request = request_of(speech_wav());
    request.language = language;
    auto result = provider.transcribe(request, {});
    ASSERT_TRUE(result) << result.error().message;
    // The tiny model's words are noise; the text comes back filtered and trimmed.
    EXPECT_EQ(result->text, ai::stt::filter_transcript(result->text, request.duration_ms, {}, {}));
    EXPECT_EQ(result->source, audio::CaptureKind::Mic);
    EXPECT_EQ(result->engine, ai::TranscriptionEngine::localWhisper);
    EXPECT_EQ(result->avg_logprob, std::nullopt);
    EXPECT_EQ(result->no_speech_prob, std::nullopt);
  }
}

TEST_F(LocalTranscription, PartialsAreNeverReported) {
  LocalTranscriptionProvider provider(load());
  bool called = false;
  // The transcription still succeeds through the partial-results entry point; the callback is
  // simply not used by this engine.
  auto result = provider.transcribe_with_partials(request_of(speech_wav()), {}, [&](std::string) { called = true; });
  EXPECT_TRUE(result);
  EXPECT_FALSE(called);
}

TEST_F(LocalTranscription, OverlappingCallsTakeTurns) {
  LocalTranscriptionProvider provider(load());
  std::vector<std::thread> callers;
  std::atomic<int> succeeded = 0;
  for (int i = 0; i < 3; ++i) {
    callers.emplace_back([&] { succeeded += provider.transcribe(request_of(speech_wav()), {}).has_value(); });
  }
  // All callers share one provider and one engine. The count is read after joining, when every
  // call has finished.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(succeeded, 3);
}

TEST_F(LocalTranscription, RefusesAudioOfAnotherFormat) {
  LocalTranscriptionProvider provider(load());
  // Each of the next two requests breaks one half of the rule, two channels at 16 kHz and then one
  // channel at 48 kHz, and both must give this same error.
  const auto format = ProviderError::bad_response("Whisper memerlukan audio PCM mono 16 kHz.");
  EXPECT_EQ(provider.transcribe(request_of(wav_with(2, 16000)), {}).error(), format);
  EXPECT_EQ(provider.transcribe(request_of(wav_with(1, 48000)), {}).error(), format);
  // Eight bytes are too few for a WAV header, so the parser's own error comes back instead of the
  // format message.
  EXPECT_EQ(provider.transcribe(request_of(std::make_shared<const std::vector<std::uint8_t>>(8, 0)), {}).error(),
            ProviderError::bad_response("not a RIFF/WAVE file"));
  // This header is well formed but no samples follow it, and that counts as a bad response rather
  // than an empty transcript.
  auto empty =
      provider.transcribe(request_of(std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav({}))), {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ProviderError::Kind::BadResponse);
}

TEST_F(LocalTranscription, CancelledBeforeTheStart) {
  LocalTranscriptionProvider provider(load());
  rt::CancellationToken token;
  token.cancel();
  EXPECT_EQ(provider.transcribe(request_of(speech_wav()), token).error(), ProviderError::cancelled());
}

// Cancels a token when the engine reports the language it detected, which it
// does in the middle of a decode.
class CancelOnLanguageDetected final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit CancelOnLanguageDetected(rt::CancellationToken token) : token_(std::move(token)) {}

 protected:
  // Called by the logger on the thread that logs, so the cancel lands while the decode is still
  // running. The payload carries its own length and need not end in a zero byte, hence the
  // explicit size.
  void sink_it_(const spdlog::details::log_msg& message) override {
    if (std::string_view(message.payload.data(), message.payload.size()).find("auto-detected language") !=
        std::string_view::npos) {
      token_.cancel();
    }
  }
  void flush_() override {}

 private:
  rt::CancellationToken token_;
};

TEST_F(LocalTranscription, CancelDuringDecodingThenTheEngineServesTheNextSegment) {
  LocalTranscriptionProvider provider(load());
  rt::CancellationToken token;
  auto sink = std::make_shared<CancelOnLanguageDetected>(token);
  // The default logger belongs to the whole process, so the sink has to be taken out again at the
  // end. The checks in between are EXPECTs, which lets that removal run even when one of them
  // fails.
  spdlog::default_logger()->sinks().push_back(sink);
  auto request = request_of(speech_wav());
  request.language.reset();  // detection happens inside the decode
  EXPECT_EQ(provider.transcribe(request, token).error(), ProviderError::cancelled());
  // This call waits for the aborted decode to let go of the engine.
  EXPECT_TRUE(provider.transcribe(request_of(speech_wav()), {}));
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::find(sinks.begin(), sinks.end(), sink));
}

TEST_F(LocalTranscription, LoadRefusesAProcessorWithoutTheInstructionsBeforeOpeningTheFile) {
  override_cpu_features_for_testing(CpuFeatures{true, true, false, true});
  // The file does not exist. Getting the processor error instead of a file error proves that the
  // features are checked first.
  auto engine = load_local_engine(folder.path() / "missing.bin", LocalWhisperModel::tiny);
  // Reset before anything is checked, because the override is global and would otherwise reach
  // later loads.
  override_cpu_features_for_testing(std::nullopt);
  EXPECT_EQ(engine.error(),
            ProviderError::bad_response(
                "Mesin lokal memerlukan CPU dengan AVX2, FMA, dan F16C. Pilih mesin online pada perangkat ini."));
}

TEST_F(LocalTranscription, LoadVerifiesTheFileEveryTime) {
  ASSERT_TRUE(load());
  // A truncated copy keeps a valid header; loading it would crash the decoder later.
  std::string bytes = test::tiny_whisper_model_bytes();
  // Half the bytes fail the size check, which has its own message, although the same path loaded
  // successfully a moment ago.
  std::ofstream(model, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  EXPECT_EQ(load_local_engine(model, LocalWhisperModel::tiny).error().message,
            "Model lokal tidak lengkap. Unduh ulang.");
  // The length is complete again and one byte differs, so the size check passes and the checksum
  // has to catch it.
  bytes[100] ^= 0x7F;
  std::ofstream(model, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(load_local_engine(model, LocalWhisperModel::tiny).error().message,
            "Checksum model Whisper tidak cocok. Unduh ulang.");
}

TEST_F(LocalTranscription, AFileTheLibraryCannotReadFailsTheLoad) {
  const std::string garbage(4096, 'x');
  std::ofstream(model, std::ios::binary | std::ios::trunc) << garbage;
  // The catalog is changed to describe the garbage, with its real size and digest. Both checks
  // then pass, and the failure can come only from the library reading the file.
  auto published = test::tiny_model_catalog();
  published.files[0].size_bytes = garbage.size();
  base::Sha256 digest;
  digest.update(garbage);
  published.files[0].sha256 = digest.hex_digest();
  // Takes the place of the fixture's catalog until the end of this test.
  ScopedModelCatalog garbage_catalog(published);
  auto engine = load_local_engine(model, LocalWhisperModel::tiny);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(), ProviderError::bad_response("whisper.cpp could not load the model file"));
}

// One processor is left free and the result is held between 1 and 4: 4 gives 3, 8 would give 7 and
// is cut to 4, and 1 would give 0 and is raised to 1. Zero, which the standard library reports
// when the processor count is unknown, gives 2.
TEST(DecodeThreads, LeavesOneProcessorFreeAndUsesAtMostFour) {
  EXPECT_EQ(decode_threads(0), 2);
  EXPECT_EQ(decode_threads(1), 1);
  EXPECT_EQ(decode_threads(2), 1);
  EXPECT_EQ(decode_threads(4), 3);
  EXPECT_EQ(decode_threads(5), 4);
  EXPECT_EQ(decode_threads(8), 4);
  EXPECT_EQ(decode_threads(64), 4);
}

}  // namespace
}  // namespace parlune::local_stt
