/*
 * Scores one audio frame at a time with a recurrent ONNX model. Loading creates the session,
 * checks the model's input and output names, and binds tensors once to fixed buffers. Each
 * prediction then only writes into those buffers, runs the session and reads the result back out
 * of them. The recurrent state and the tail of the last frame live in the same buffers, so frames
 * must be passed in order and calls on one `SileroVad` must not overlap. A reset between unrelated
 * stretches of audio clears both.
 */
#include "audio/vad.h"

#include <fmt/ranges.h>
#include <onnxruntime_cxx_api.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

namespace parlune::audio {

namespace {

constexpr std::size_t kContextSamples = 64;
// 64 context samples plus the 512 of a frame: the model is given 576 values per run.
constexpr std::size_t kInputSamples = kContextSamples + kFrameSamples;
// Must stay the product of `kStateShape`, 2 * 1 * 128 = 256, since the state buffers are sized by
// one and their tensors described by the other.
constexpr std::size_t kStateValues = 2 * 1 * 128;
constexpr std::array<std::int64_t, 2> kInputShape{1, static_cast<std::int64_t>(kInputSamples)};
constexpr std::array<std::int64_t, 3> kStateShape{2, 1, 128};
constexpr std::array<std::int64_t, 1> kRateShape{1};
constexpr std::array<std::int64_t, 2> kProbabilityShape{1, 1};

// Names are paired with tensors by position, so this order must match the indices that `bind`
// fills: 0 input, 1 state, 2 rate.
constexpr std::array<const char*, 3> kInputNames{"input", "state", "sr"};
constexpr std::array<const char*, 2> kOutputNames{"output", "stateN"};

VadError runtime_error(VadErrorKind kind, const Ort::Exception& e) { return {kind, e.what()}; }

// The runtime's process-wide environment, made on first use. A failed
// creation is retried by the next load.
Result<Ort::Env*, VadError> shared_environment() {
  static std::mutex mutex;
  static std::optional<Ort::Env> env;
  // Held across both the check and the creation, so two concurrent first loads cannot build two
  // environments. The environment is not replaced once made, which keeps the returned pointer
  // valid after the lock is released.
  std::lock_guard lock(mutex);
  if (!env) {
    try {
      env.emplace(ORT_LOGGING_LEVEL_WARNING, "parlune");
    } catch (const Ort::Exception& e) {
      return unexpected(runtime_error(VadErrorKind::InitSession, e));
    }
  }
  return &*env;
}

// Gives the first wanted name that is absent, in the order of `wanted`. Extra names in `present`
// do not matter.
std::optional<std::string> first_missing(const std::vector<std::string>& present, std::span<const char* const> wanted) {
  for (const char* name : wanted) {
    if (std::find(present.begin(), present.end(), name) == present.end()) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

// The session and every buffer its tensors are bound to, on the heap so the
// bindings stay valid while the owning `SileroVad` moves.
struct SileroSession {
  // Empty until `load_silero_vad` assigns the real session.
  Ort::Session session{nullptr};
  Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  Ort::RunOptions run_options;

  // Indices 0 to 63 hold the context, 64 to 575 the frame.
  std::array<float, kInputSamples> input{};  // context, then the frame
  std::array<float, kStateValues> state{};
  std::array<std::int64_t, 1> rate{kPipelineRate};
  std::array<float, 1> probability{};
  // Kept apart from `state` so that a run never writes over the state it reads, and a failed one
  // leaves the old state usable.
  std::array<float, kStateValues> next_state{};

  std::array<Ort::Value, 3> inputs{Ort::Value{nullptr}, Ort::Value{nullptr}, Ort::Value{nullptr}};
  std::array<Ort::Value, 2> outputs{Ort::Value{nullptr}, Ort::Value{nullptr}};

  // These tensors wrap the arrays without copying them: later writes to the arrays are what the
  // next run reads, and its results land in `probability` and `next_state`. The object must
  // therefore already be at its final address, and the arrays may be refilled but not replaced.
  void bind() {
    inputs[0] =
        Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), kInputShape.data(), kInputShape.size());
    inputs[1] =
        Ort::Value::CreateTensor<float>(memory, state.data(), state.size(), kStateShape.data(), kStateShape.size());
    inputs[2] =
        Ort::Value::CreateTensor<std::int64_t>(memory, rate.data(), rate.size(), kRateShape.data(), kRateShape.size());
    outputs[0] = Ort::Value::CreateTensor<float>(memory, probability.data(), probability.size(),
                                                 kProbabilityShape.data(), kProbabilityShape.size());
    outputs[1] = Ort::Value::CreateTensor<float>(memory, next_state.data(), next_state.size(), kStateShape.data(),
                                                 kStateShape.size());
  }
};

// Defined here because the session type is complete only in this file; the header just declares
// it.
void SileroSessionDeleter::operator()(SileroSession* session) const { delete session; }

std::string vad_error_text(const VadError& error) {
  switch (error.kind) {
    case VadErrorKind::InitSession: return "failed to initialize ONNX session: " + error.detail;
    case VadErrorKind::Inference: return "ONNX inference failed: " + error.detail;
    case VadErrorKind::ModelStructure:
      return "invalid model structure: missing expected input/output `" + error.detail + "`";
    case VadErrorKind::FrameLength:
      return fmt::format("invalid input frame length: expected {}, got {}", kFrameSamples, error.frame_length);
  }
  // Reached only by a kind outside the enumeration; the switch has no default.
  return error.detail;
}

Result<SileroVad, VadError> load_silero_vad(std::span<const std::byte> model) {
  auto env = shared_environment();
  if (!env) return unexpected(env.error());

  // Allocated before binding, so that returning or moving `vad` moves just the pointer and the
  // tensors keep their addresses.
  SileroVad vad{std::unique_ptr<SileroSession, SileroSessionDeleter>(new SileroSession)};
  SileroSession& s = *vad.session;
  std::vector<std::string> input_names;
  std::vector<std::string> output_names;
  try {
    Ort::SessionOptions options;
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    options.SetIntraOpNumThreads(1);
    s.session = Ort::Session(**env, model.data(), model.size(), options);
    input_names = s.session.GetInputNames();
    output_names = s.session.GetOutputNames();
  } catch (const Ort::Exception& e) {
    return unexpected(runtime_error(VadErrorKind::InitSession, e));
  }
  // Checking names at load turns an unsuitable model into an error that says which name is absent,
  // before any frame is run.
  if (auto missing = first_missing(input_names, kInputNames)) {
    return unexpected(VadError{VadErrorKind::ModelStructure, *missing});
  }
  if (auto missing = first_missing(output_names, kOutputNames)) {
    return unexpected(VadError{VadErrorKind::ModelStructure, *missing});
  }
  try {
    // Binding can throw as well, and is reported as a failed initialization.
    s.bind();
  } catch (const Ort::Exception& e) {
    return unexpected(runtime_error(VadErrorKind::InitSession, e));
  }
  spdlog::info("Silero v5 ONNX contract validated successfully inputs=[{}] outputs=[{}]", fmt::join(input_names, ", "),
               fmt::join(output_names, ", "));
  return vad;
}

Result<float, VadError> silero_vad_predict(SileroVad& vad, std::span<const float> frame) {
  // Checked before anything is written, so a frame of the wrong length changes nothing. The later
  // copies rely on this exact length.
  if (frame.size() != kFrameSamples) {
    return unexpected(VadError{VadErrorKind::FrameLength, {}, frame.size()});
  }
  SileroSession& s = *vad.session;
  // The context stays at the front of the input buffer between frames.
  std::copy(frame.begin(), frame.end(), s.input.begin() + kContextSamples);
  try {
    // The output tensors are passed in already made, so the runtime fills the bound arrays instead
    // of returning new values.
    s.session.Run(s.run_options, kInputNames.data(), s.inputs.data(), s.inputs.size(), kOutputNames.data(),
                  s.outputs.data(), s.outputs.size());
  } catch (const Ort::Exception& e) {
    return unexpected(runtime_error(VadErrorKind::Inference, e));
  }
  // Reached only after a successful run. The values are copied because the input tensor stays
  // bound to `state`.
  s.state = s.next_state;
  // Samples 448 to 511 of this frame become input values 0 to 63 of the next run. This has to
  // follow the run, which still needs the previous context.
  std::copy(frame.end() - kContextSamples, frame.end(), s.input.begin());
  return s.probability[0];
}

// Zeros are also what a newly loaded session starts with. The other buffers need no clearing: the
// next prediction overwrites the frame part before the run, and the run writes the outputs.
void silero_vad_reset(SileroVad& vad) {
  vad.session->state.fill(0.0f);
  std::fill_n(vad.session->input.begin(), kContextSamples, 0.0f);
}

}  // namespace parlune::audio
