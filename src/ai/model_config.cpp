/*
 * Turns TOML text into a ModelConfig, or into a message saying what is wrong with it.
 * parse_model_config reads the document and passes each layer through read_layer, which calls
 * read_string for the two names; the first error ends the reading. models_or and
 * invalid_answer_model_error then swap that message for an AppError.
 */
#include "ai/model_config.h"

#include <toml++/toml.h>

#include <optional>

#include "ai/client_texts.h"

namespace parlune::ai {

namespace {

constexpr char kShippedText[] = {
#include "ai/model_config.toml.inc"
};

// value_exact converts nothing, so `primary = 5` under `llm` gives "invalid type for
// `llm.primary`: expected a string".
Result<std::string, std::string> read_string(const toml::table& table, std::string_view layer, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return unexpected("missing field `" + std::string(key) + "` in `" + std::string(layer) + "`");
  const std::optional<std::string> value = node->value_exact<std::string>();
  if (!value) {
    return unexpected("invalid type for `" + std::string(layer) + "." + std::string(key) + "`: expected a string");
  }
  return *value;
}

Result<ModelLayer, std::string> read_layer(const toml::table& document, std::string_view layer) {
  const toml::node* node = document.get(layer);
  if (node == nullptr) return unexpected("missing field `" + std::string(layer) + "`");
  const toml::table* table = node->as_table();
  if (table == nullptr) return unexpected("invalid type for `" + std::string(layer) + "`: expected a table");
  auto primary = read_string(*table, layer, "primary");
  if (!primary) return unexpected(std::move(primary.error()));
  auto fallback = read_string(*table, layer, "fallback");
  if (!fallback) return unexpected(std::move(fallback.error()));
  return ModelLayer{std::move(*primary), std::move(*fallback)};
}

}  // namespace

#ifdef PARLUNE_TESTING
namespace {
std::optional<std::string> replaced_text;  // set by a test while no command runs
}  // namespace

// Assigning here invalidates views that shipped_model_config returned earlier from replaced_text.
void set_model_config_for_testing(std::optional<std::string> text) { replaced_text = std::move(text); }

std::string_view shipped_model_config() {
  if (replaced_text) return *replaced_text;
  // The length comes from sizeof, so the array needs no terminating zero.
  return {kShippedText, sizeof kShippedText};
}
#else
std::string_view shipped_model_config() { return {kShippedText, sizeof kShippedText}; }
#endif

Result<ModelConfig, std::string> parse_model_config(std::string_view text) {
  toml::table document;
  try {
    // toml::parse reports a syntax error by throwing; it is caught here so that callers see a
    // Result only.
    document = toml::parse(text);
  } catch (const toml::parse_error& error) {
    const auto& begin = error.source().begin;
    return unexpected(std::string(error.description()) + " at line " + std::to_string(begin.line) + " column " +
                      std::to_string(begin.column));
  }
  ModelConfig config;
  // The first element is spelled std::pair so that the bare braces after it take the same type.
  // With both `stt` and `vision` missing, the error names `stt`, the first in this order.
  for (auto [name, layer] : {std::pair{"stt", &config.stt}, {"llm", &config.llm}, {"vision", &config.vision}}) {
    auto read = read_layer(document, name);
    if (!read) return unexpected(std::move(read.error()));
    *layer = std::move(*read);
  }
  return config;
}

// The reader's message is dropped here; the caller sees `failure` alone.
Result<ModelConfig, lib::AppError> models_or(Result<ModelConfig, std::string> config, lib::AppError failure) {
  if (config) return std::move(*config);
  return unexpected(std::move(failure));
}

Result<ModelConfig, lib::AppError> invalid_answer_model_error(Result<ModelConfig, std::string> config) {
  return models_or(std::move(config), lib::refusal(client_texts::kAnswerModelInvalid));
}

}  // namespace parlune::ai
