// The running session's metrics as the overlay shows them: engine flags,
// pipeline counters, queued audio, token usage and latency percentiles. Every
// key is always written; absent numbers as null.
#pragma once

#include <cstdint>
#include <optional>

#include "records/record.h"

namespace parlune::session {

enum class GenerationPhase : std::uint8_t { idle, preparing, waiting, streaming };
PARLUNE_ENUM(GenerationPhase, idle, preparing, waiting, streaming)

struct SessionMetrics {
  bool localTranscription = false;
  bool generationEnabled = false;
  bool paused = false;
  bool transcribing = false;
  bool modelLoading = false;
  std::uint32_t sttRequests = 0;
  std::uint32_t sttCompleted = 0;
  std::uint32_t emptyTranscripts = 0;
  std::uint32_t sttErrors = 0;
  bool lastTranscriptEmpty = false;
  std::uint32_t queuedAudioMs = 0;
  std::optional<float> localProcessingRatio;  // a non-finite ratio is written as null
  std::uint32_t localMergedSegments = 0;
  bool backpressurePaused = false;
  bool backpressureReady = false;
  std::uint32_t localSegments = 0;
  std::uint32_t localAudioMs = 0;
  std::uint32_t audioSubmittedMs = 0;
  std::uint32_t generationRequests = 0;
  std::uint32_t generationJobs = 0;  // the count that generationLimit caps
  GenerationPhase generationPhase = GenerationPhase::idle;
  std::uint32_t generationLimit = 0;
  std::uint32_t usageReports = 0;
  std::uint32_t inputTokens = 0;
  std::uint32_t cachedInputTokens = 0;
  std::uint32_t outputTokens = 0;
  std::optional<std::uint32_t> lastSttMs;
  std::optional<std::uint32_t> sttP50Ms;
  std::optional<std::uint32_t> sttP95Ms;
  std::optional<std::uint32_t> lastFirstTokenMs;
  std::optional<std::uint32_t> firstTokenP50Ms;
  std::optional<std::uint32_t> firstTokenP95Ms;
  std::optional<std::uint32_t> answerP50Ms;
  std::optional<std::uint32_t> answerP95Ms;
  bool finalizing = false;  // the stopped session is still being finished

  bool operator==(const SessionMetrics&) const = default;
};
PARLUNE_RECORD(SessionMetrics, localTranscription, generationEnabled, paused, transcribing, modelLoading, sttRequests,
               sttCompleted, emptyTranscripts, sttErrors, lastTranscriptEmpty, queuedAudioMs, localProcessingRatio,
               localMergedSegments, backpressurePaused, backpressureReady, localSegments, localAudioMs,
               audioSubmittedMs, generationRequests, generationJobs, generationPhase, generationLimit, usageReports,
               inputTokens, cachedInputTokens, outputTokens, lastSttMs, sttP50Ms, sttP95Ms, lastFirstTokenMs,
               firstTokenP50Ms, firstTokenP95Ms, answerP50Ms, answerP95Ms, finalizing)

}  // namespace parlune::session
