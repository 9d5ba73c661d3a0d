// Arbitrary bytes into the strict reader and the record decoders. Besides not
// crashing: only JSON is accepted, every refusal says where, and whatever is
// read writes out as text that reads back to the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "account/auth_session_record.h"
#include "ai/stt/transcription_response_record.h"
#include "interviews/interview_plan_record.h"
#include "job_analysis/analysis_record.h"
#include "json/strict.h"
#include "json/writer.h"
#include "practice/practice_run_record.h"
#include "preferences/app_preferences_record.h"
#include "presets/session_preset_record.h"
#include "productivity/meeting_item_record.h"
#include "records/codec.h"

namespace {

using namespace parlune;
using Parsed = Result<nlohmann::json, json::ReadError>;

// Puts one input through the strict reader, then through eight record decoders, each given the
// reader's result so that the two can be compared. A refusal is a normal outcome as long as it
// carries a position. A broken rule ends in fault, whose abort the fuzzer records as a crash along
// with the input.
[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

// Looks only at the wording of the message, so a change to that phrase in the reader's errors
// would turn ordinary refusals into faults.
bool located(const json::ReadError& error) { return error.message.find(" at line ") != std::string::npos; }

template <class T>
void decode(std::string_view text, const Parsed& parsed) {
  const auto from_text = records::from_json_text<T>(text);
  if (!from_text && !located(from_text.error())) fault("a decode refusal without its position");
  if (!parsed && from_text) fault("a record from text that the reader refused");
  // Decoding from text and from the parsed value must both succeed or both refuse. A valid JSON
  // text of the wrong shape may be refused, but by both paths.
  if (parsed && records::from_value<T>(*parsed).has_value() != from_text.has_value()) {
    fault("the text and value paths disagree");
  }
  if (!from_text) return;
  // Compares records, not texts, so spacing or key order may differ from the input.
  const auto again = records::from_json_text<T>(records::to_json_text(*from_text));
  if (!again || !(*again == *from_text)) fault("a written record does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Parsed parsed = json::parse_strict(text);
  if (parsed) {
    // The library's parser skips a leading byte order mark, so accept alone would let one through.
    // The check runs one way: the strict reader may refuse text that the library accepts.
    if (!nlohmann::json::accept(text) || text.starts_with("\xEF\xBB\xBF")) fault("accepted text that is not JSON");
    const Parsed again = json::parse_strict(json::write(*parsed));
    if (!again || *again != *parsed) fault("a written value does not read back");
  } else if (!located(parsed.error())) {
    fault("a refusal without its position");
  }
  decode<preferences::AppPreferences>(text, parsed);
  decode<presets::SessionPreset>(text, parsed);
  decode<interviews::InterviewPlan>(text, parsed);
  decode<practice::PracticeRun>(text, parsed);
  decode<job_analysis::JobAnalysis>(text, parsed);
  decode<std::vector<productivity::Suggestion>>(text, parsed);
  decode<account::AuthSession>(text, parsed);
  decode<std::vector<ai::TranscriptionSegment>>(text, parsed);
  return 0;
}
