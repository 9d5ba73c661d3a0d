// One practice AI call: the coach's system prompt with the command's task, the
// command's input as one JSON document, and the answer read as a record, over
// the user's Groq key (bounded by 35 s) or the managed service's stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/errors/provider_error.h"
#include "ai/llm/openai/structured_completion.h"
#include "base/result.h"
#include "engines/practice_engines.h"
#include "practice/practice_run_record.h"
#include "records/codec.h"
#include "rt/cancellation_token.h"
#include "rt/deadline.h"

namespace parlune::practice {

inline constexpr std::chrono::seconds kOwnKeyCallLimit{35};
inline constexpr std::size_t kMaxManagedAnswerBytes = 1'048'576;
inline constexpr std::size_t kManagedAnswerChars = 900;

std::string practice_system_prompt(std::string_view language_name, std::string_view task);

// {"additionalProperties":false,"properties":…,"required":[names, sorted],"type":"object"}
nlohmann::json strict_object_schema(nlohmann::json properties);

// [{"answer","question"}…]; on the managed route each answer is cut to 900 characters.
nlohmann::json practice_turns_json(const std::vector<PracticeTurn>& turns, bool managed);

// Compact, keys in ascending byte order, non-ASCII written raw.
std::string practice_json_text(const nlohmann::json& value);

struct PracticeCall {
  std::string language_name;
  std::string task;
  nlohmann::json document;
  nlohmann::json schema;
  std::uint32_t max_tokens = 0;
};

ai::ChatRequest practice_request(const PracticeCall& call);

// The managed stream's pieces read whole as one JSON document of T.
template <class T>
Result<T, ai::ProviderError> read_managed_answer(ai::ChatStream stream) {
  std::string buffer;
  while (auto item = stream.next()) {
    if (!*item) return unexpected(std::move(item->error()));
    buffer += (*item)->text;
    if (buffer.size() > kMaxManagedAnswerBytes)
      return unexpected(ai::ProviderError::bad_response("Invalid interview response"));
  }
  auto record = records::from_json_text<T>(buffer);
  if (!record) return unexpected(ai::ProviderError::bad_response("Invalid interview response"));
  return std::move(*record);
}

template <class T>
Result<T, ai::ProviderError> practice_completion(const PracticeCall& call, const engines::PracticeAiRoute& route,
                                                 std::shared_ptr<const ai::llm::OpenAiChatProvider> groq,
                                                 const rt::CancellationToken& cancel,
                                                 std::chrono::steady_clock::duration limit = kOwnKeyCallLimit) {
  auto request = practice_request(call);
  if (route.managed) {
    auto answer = read_managed_answer<T>(route.managed->stream_chat(std::move(request), cancel));
    if (cancel.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
    return answer;
  }
  // The job owns what it uses: when it loses the race it ends after this call.
  auto raced = rt::race_deadline(
      cancel, limit,
      [groq = std::move(groq), request = std::move(request), schema = call.schema](rt::CancellationToken token) {
        return ai::llm::structured_completion_task<T>(*groq, request, schema, token);
      });
  if (auto* loss = std::get_if<rt::RaceLoss>(&raced)) {
    return unexpected(*loss == rt::RaceLoss::Cancelled ? ai::ProviderError::cancelled() : ai::ProviderError::timeout());
  }
  return std::move(std::get<0>(raced));
}

}  // namespace parlune::practice
