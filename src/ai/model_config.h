// The model identifiers the program asks its AI services for: a primary and a
// fallback per layer, fixed at build time in model_config.toml.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::ai {

struct ModelLayer {
  std::string primary;   // tried first
  std::string fallback;  // used when the primary one is refused or unavailable

  bool operator==(const ModelLayer&) const = default;
};

struct ModelConfig {
  ModelLayer stt;     // speech-to-text
  ModelLayer llm;     // answers and other text requests
  ModelLayer vision;  // screenshot requests

  bool operator==(const ModelConfig&) const = default;
};

// The configuration text compiled into the program.
std::string_view shipped_model_config();

#ifdef PARLUNE_TESTING
// Replaces (or, with nothing, restores) the compiled text, so tests reach the
// features' answers to a configuration that does not read.
void set_model_config_for_testing(std::optional<std::string> text);
#endif

// Reads a configuration text; unknown keys are ignored. The error is the
// reader's message (a TOML syntax error, or a missing or mistyped field).
Result<ModelConfig, std::string> parse_model_config(std::string_view text);

// Passes a configuration through, or answers `failure`: each feature words an
// unreadable configuration its own way.
Result<ModelConfig, lib::AppError> models_or(Result<ModelConfig, std::string> config, lib::AppError failure);

// For features whose answer model must come from the configuration: a failure
// becomes Validation / "error.internal" / "Model jawaban tidak valid.".
Result<ModelConfig, lib::AppError> invalid_answer_model_error(Result<ModelConfig, std::string> config);

}  // namespace parlune::ai
