// Each record's own decode rules: required and defaulted keys, null, number
// ranges, variant names, unknown keys and the array form.
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "account/auth_session_record.h"
#include "account/community/privacy.h"
#include "account/community/tutorial_video_record.h"
#include "account/managed/capabilities_record.h"
#include "account/support/social_links.h"
#include "account/support/support_ticket_record.h"
#include "ai/stt/transcription_response_record.h"
#include "assistant/assistant_config_record.h"
#include "interviews/company_profile_record.h"
#include "interviews/interview_plan_record.h"
#include "job_analysis/analysis_record.h"
#include "knowledge/knowledge_document_record.h"
#include "knowledge/retrieved_passage_record.h"
#include "os/hotkey_binding_record.h"
#include "os/settings_page_record.h"
#include "practice/practice_questions_record.h"
#include "practice/practice_run_record.h"
#include "preferences/app_preferences_record.h"
#include "presets/session_preset_record.h"
#include "productivity/meeting_item_record.h"
#include "profile_review/profile_review_record.h"
#include "records/codec.h"

namespace parlune {
namespace {

using nlohmann::json;

// "ok", or the reader's message.
template <class T>
std::string read(std::string_view text) {
  // Any successful decode collapses to "ok", so a table rule that expects "ok" proves acceptance
  // and nothing about the values read. Where a value matters, the tests below decode the same text
  // again and compare members or the rewritten JSON.
  auto decoded = records::from_json_text<T>(text);
  return decoded ? "ok" : decoded.error().message;
}

// `base` with one key removed, or set to a value given as JSON text.
std::string without(std::string_view base, const std::string& key) {
  // The base text must be a JSON object, because erasing by key is not defined for other JSON
  // types. Erasing an absent key does nothing and raises no error, so the key has to be spelled
  // exactly as in the base text. The dump comes out with keys sorted by name, which is harmless
  // here since objects are decoded by key and not by position.
  json value = json::parse(base);
  value.erase(key);
  return value.dump();
}
std::string with(std::string_view base, const std::string& key, std::string_view element) {
  // The element is parsed as JSON, so a string value needs its own quotes, as in R"("Scheduled")",
  // while 0, null or [1,{}] go in bare. An existing key is replaced and a new one is added. A
  // repeated key can't be produced this way because the parsed object holds one value per key; the
  // duplicate field rules therefore spell out their text by hand.
  json value = json::parse(base);
  value[key] = json::parse(element);
  return value.dump();
}

// One row of a test table. The decoder is held as a std::function so that rows for different
// record types, each with its own read<T>, can share one vector. The text is an owned std::string
// because many rows are built from temporaries returned by with() and without().
struct Rule {
  std::string what;
  std::function<std::string(std::string_view)> decode;
  std::string text;
  std::string expect;  // "ok" or the start of the message
};

// Runs the rows in order with non-fatal expectations, so one failing row doesn't hide the rows
// after it. The label in `what` is the way to find the failing row, since all failures report the
// same source lines in this function.
void check(const std::vector<Rule>& rules) {
  for (const auto& rule : rules) {
    const std::string result = rule.decode(rule.text);
    // Success is compared as a whole string. If the decode failed instead, `result` holds the
    // reader's message and the failure output shows it.
    if (rule.expect == "ok") {
      EXPECT_EQ(result, "ok") << rule.what;
    } else {
      // Matching a prefix lets a row stop where the detail no longer matters: "invalid value:
      // integer `256`" passes whatever expected type follows it. The full message is streamed
      // because a failed starts_with would otherwise report just false. An empty expectation would
      // match any result, so each row needs real text here.
      EXPECT_TRUE(result.starts_with(rule.expect)) << rule.what << ": " << result;
    }
  }
}

// Pins the defaults through the complete rewritten text, which also fixes key names, key order and
// the fact that an unset optional is written as null and not left out. Changing a default, or
// adding or reordering a member, needs a matching change in these strings.
TEST(RecordRules, ConfigurationDefaults) {
  EXPECT_EQ(records::to_json_text(records::from_json_text<preferences::AppPreferences>("{}").value()),
            R"({"onboardingCompleted":false,"onboardingStep":1,"consentAccepted":false,"saveTranscripts":true,)"
            R"("retentionDays":30,"micEnabled":false,"transcriptionEngine":"openAi","answerProvider":"openAi",)"
            R"("localWhisperModel":"base","loopbackDevice":null,"micDevice":null})");
  // The array form fills members by position, and elements missing at the end take their defaults.
  // Each AssistantConfig member has one, so an empty array is a complete record. SessionPreset has
  // required members and refuses "[]" in the next test.
  EXPECT_EQ(
      records::to_json_text(records::from_json_text<assistant::AssistantConfig>("[]").value()),
      R"({"accessMode":"ownKey","mode":"interview","sourceLanguage":"English","translationLanguage":"Indonesian",)"
      R"("answerLanguage":"English","translations":false,"codingLanguage":"Python","profileId":null,)"
      R"("interviewPlanId":null,"knowledgeIds":[],"setupVersion":0,"answerMode":"automatic",)"
      R"("answerLength":"balanced","answerStyle":"natural","generationLimit":0,"transcriptionTerms":[]})");
  // Ties the decoder's defaults to those of a default-constructed struct, so the two can't drift
  // apart unnoticed. Together with the array case above, "{}", "[]" and AssistantConfig{} should
  // all describe the same configuration.
  EXPECT_EQ(records::from_json_text<assistant::AssistantConfig>("{}").value(), assistant::AssistantConfig{});

  // The `config` key is present but empty, so the defaults have to be applied inside a nested
  // record as well as at the top level.
  const auto preset = records::from_json_text<presets::SessionPreset>(
      R"({"id":"p","name":"n","config":{},"transcriptionEngine":"groq","answerProvider":"groq","localWhisperModel":"tiny"})");
  // Fatal on purpose: the next line dereferences the result, which is valid only after a
  // successful decode.
  ASSERT_TRUE(preset) << preset.error().message;
  EXPECT_EQ(preset->config, assistant::AssistantConfig{});
}

TEST(RecordRules, ConfigurationRecords) {
  // A complete preset that the rows below damage one key at a time, so each expected message has a
  // single cause.
  const std::string preset =
      R"({"id":"p","name":"n","config":{},"transcriptionEngine":"groq","answerProvider":"groq","localWhisperModel":"tiny"})";
  // Decoding checks type and range but not business rules, so 45 retention days pass. Variant
  // names are case-sensitive, and a variant may also come as a one-key object holding null. A
  // number out of range is an "invalid value" (256 for the onboarding step), while 1.0 is an
  // "invalid type" even though it is whole. In the array form, the reported length is the number
  // of elements given, followed by the full member count.
  check({
      {"retention outside the accepted set", read<preferences::AppPreferences>, R"({"retentionDays":45})", "ok"},
      {"capitalised engine", read<preferences::AppPreferences>, R"({"transcriptionEngine":"OpenAi"})",
       "unknown variant `OpenAi`, expected one of `openAi`, `localWhisper`, `groq`"},
      {"engine as one-key object", read<preferences::AppPreferences>, R"({"transcriptionEngine":{"groq":null}})", "ok"},
      {"step 256", read<preferences::AppPreferences>, R"({"onboardingStep":256})", "invalid value: integer `256`"},
      {"step 1.0", read<preferences::AppPreferences>, R"({"onboardingStep":1.0})", "invalid type: floating point"},
      {"preset without a name", read<presets::SessionPreset>, without(preset, "name"), "missing field `name`"},
      // Presets stored before the engine choices were kept.
      {"preset without a model", read<presets::SessionPreset>, without(preset, "localWhisperModel"), "ok"},
      {"empty preset array", read<presets::SessionPreset>, "[]",
       "invalid length 0, expected struct SessionPreset with 6 elements"},
      {"capitalised mode", read<assistant::AssistantConfig>, R"({"mode":"Interview"})", "unknown variant `Interview`"},
      {"last mode", read<assistant::AssistantConfig>, R"({"mode":"casual"})", "ok"},
      {"no bindings", read<std::vector<os::HotkeyBinding>>, "[]", "ok"},
      {"capitalised action", read<std::vector<os::HotkeyBinding>>,
       R"([{"action":"ForceAnswer","combo":"A","defaultCombo":"A"}])", "unknown variant `ForceAnswer`"},
      {"binding without factory combo", read<std::vector<os::HotkeyBinding>>,
       R"([{"action":"forceAnswer","combo":"A"}])", "missing field `defaultCombo`"},
      {"short binding array", read<os::HotkeyBinding>, R"(["forceAnswer","A"])",
       "invalid length 2, expected struct HotkeyBinding with 3 elements"},
      {"last settings page", read<std::optional<os::SettingsPage>>, R"("interviews")", "ok"},
      {"no settings page", read<std::optional<os::SettingsPage>>, "null", "ok"},
      {"unknown settings page", read<std::optional<os::SettingsPage>>, R"("home")", "unknown variant `home`"},
  });
  // The "ok" row for the last mode can't show which enumerator was chosen, so the value is checked
  // here. This catches a name table that accepts "casual" but maps it to a neighbour.
  EXPECT_EQ(records::from_json_text<assistant::AssistantConfig>(R"({"mode":"casual"})")->mode,
            assistant::AssistantMode::casual);
}

// Shows where array elements may be left out. The two-member response accepts ["hi"] because its
// second member has a default, but not "[]", because the first has none. A segment accepts "[]",
// so none of its members is required.
TEST(RecordRules, SpeechRecords) {
  check({
      {"full response array", read<ai::OpenAiTranscriptionResponse>, R"(["hi"])", "ok"},
      {"empty response array", read<ai::OpenAiTranscriptionResponse>, "[]",
       "invalid length 0, expected struct OpenAiTranscriptionResponse with 2 elements"},
      {"empty simple array", read<ai::OpenAiSimpleResponse>, "[]",
       "invalid length 0, expected struct OpenAiSimpleResponse with 1 element"},
      {"empty segment array", read<ai::TranscriptionSegment>, "[]", "ok"},
      {"segment with integer", read<ai::TranscriptionSegment>, R"({"avg_logprob":-1})", "ok"},
  });
  // A floating-point member accepts a JSON integer and converts it, so -1 becomes -1.0f. The
  // reverse does not hold: integer members in the other tests refuse values such as 60.0.
  EXPECT_EQ(records::from_json_text<ai::TranscriptionSegment>(R"({"avg_logprob":-1})")->avg_logprob, -1.0f);
}

// A valid plan with 25 of the record's 29 keys. The four left out are sessionMode, companyId,
// introductionScriptId and scheduledAt, which lets the test check how absent optionals are read
// and written. Adding a required member to InterviewPlan means adding its key here too, or the
// "ok" rows fail.
constexpr std::string_view kPlan =
    R"({"id":"i","profileId":"p","title":"t","position":"Dev","vacancy":"Go","stage":"HR","format":"online",)"
    R"("timeZone":"Asia/Jakarta","durationMinutes":30,"location":"","meetingUrl":"","interviewer":"","notes":"",)"
    R"("questions":"","followUp":"","status":"draft","sourceLanguage":"English","answerLanguage":"English",)"
    R"("translationLanguage":"Indonesian","translations":false,"answerStyle":"natural","answerLength":"balanced",)"
    R"("preparation":[],"createdAt":0,"updatedAt":0})";

// The view covers a whole string literal, so its data() is null-terminated. The table relies on
// that when it passes kCompany.data() as a row's text, since a string_view does not convert to
// std::string implicitly.
constexpr std::string_view kCompany =
    R"({"id":"c","name":"n","location":"","website":"","industry":"","about":"","products":"","researchNotes":"",)"
    R"("sourceUrls":[],"researchedOn":"","createdAt":0,"updatedAt":0})";

TEST(RecordRules, InterviewRecords) {
  const auto plan = records::from_json_text<interviews::InterviewPlan>(kPlan);
  ASSERT_TRUE(plan) << plan.error().message;
  // This tests presence, not content: a scheduledAt of 0 would count as set. All four keys are
  // absent from kPlan and must come back as empty optionals instead of causing a missing field
  // error.
  EXPECT_FALSE(plan->sessionMode || plan->companyId || plan->introductionScriptId || plan->scheduledAt);
  const std::string written = records::to_json_text(*plan);
  // Reading and writing are not symmetrical for optionals: a key absent from the input reappears
  // in the output as an explicit null. The output therefore has all 29 keys, which the array built
  // below depends on.
  for (const char* key :
       {R"("sessionMode":null)", R"("companyId":null)", R"("introductionScriptId":null)", R"("scheduledAt":null)"}) {
    EXPECT_NE(written.find(key), std::string::npos) << key;
  }

  // The array form of the plan, one element short.
  const auto plan_object = nlohmann::ordered_json::parse(records::to_json_text(*plan));
  // The ordered variant of the JSON type is required here. The plain one sorts keys by name, and
  // since array elements are matched by position, a sorted list would put values under the wrong
  // members and fail for another reason.
  auto plan_array = nlohmann::ordered_json::array();
  for (const auto& [key, value] : plan_object.items()) {
    // Leaving out updatedAt turns 29 values into 28. It is the last member, so the others keep
    // their positions and the decoder gets through all 28 before it finds one missing, which gives
    // "invalid length 28". Dropping a middle value would shift the later ones and could fail on a
    // type instead.
    if (key != "updatedAt") plan_array.push_back(value);
  }
  // For durationMinutes, 0 is accepted, while -1 and 4294967296 (one past the u32 maximum) are out
  // of range and 60.0 is the wrong type. Keys match by exact case: "Title" is unknown and ignored,
  // and is not a duplicate of "title". interviews::Fields reads four members out of a full plan
  // and ignores the rest, and it takes any text as its session mode.
  check({
      {"plan without preparation", read<interviews::InterviewPlan>, without(kPlan, "preparation"),
       "missing field `preparation`"},
      {"status in other case", read<interviews::InterviewPlan>, with(kPlan, "status", R"("Scheduled")"),
       "unknown variant `Scheduled`, expected one of `draft`, `scheduled`, `completed`, `cancelled`"},
      {"onsite", read<interviews::InterviewPlan>, with(kPlan, "format", R"("onsite")"), "ok"},
      {"zero minutes", read<interviews::InterviewPlan>, with(kPlan, "durationMinutes", "0"), "ok"},
      {"minus one minute", read<interviews::InterviewPlan>, with(kPlan, "durationMinutes", "-1"),
       "invalid value: integer `-1`, expected u32"},
      {"minutes beyond u32", read<interviews::InterviewPlan>, with(kPlan, "durationMinutes", "4294967296"),
       "invalid value: integer `4294967296`, expected u32"},
      {"minutes with a point", read<interviews::InterviewPlan>, with(kPlan, "durationMinutes", "60.0"),
       "invalid type: floating point `60.0`, expected u32"},
      {"time with a fraction", read<interviews::InterviewPlan>, with(kPlan, "scheduledAt", "1.5"),
       "invalid type: floating point `1.5`, expected i64"},
      {"null for a required key", read<interviews::InterviewPlan>, with(kPlan, "title", "null"),
       "invalid type: null, expected a string"},
      {"unknown keys of any value", read<interviews::InterviewPlan>,
       with(with(kPlan, "x", "[1,{}]"), "Title", R"({"a":null})"), "ok"},
      {"plan array of 28", read<interviews::InterviewPlan>, plan_array.dump(),
       "invalid length 28, expected struct InterviewPlan with 29 elements"},
      {"company without research date", read<interviews::CompanyProfile>, without(kCompany, "researchedOn"),
       "missing field `researchedOn`"},
      {"company with empty research date", read<interviews::CompanyProfile>, kCompany.data(), "ok"},
      {"fields from a full plan", read<interviews::Fields>, with(kPlan, "sessionMode", R"("meeting")"), "ok"},
      {"fields with any mode text", read<interviews::Fields>, with(kPlan, "sessionMode", R"("Whatever")"), "ok"},
      {"fields array of three", read<interviews::Fields>, R"(["Dev","HR","Go"])", "ok"},
      {"fields array of two", read<interviews::Fields>, R"(["Dev","HR"])",
       "invalid length 2, expected struct Fields with 4 elements"},
  });
  // Confirms that the mode is kept as the text given, since the row above only shows that it was
  // accepted.
  EXPECT_EQ(records::from_json_text<interviews::Fields>(with(kPlan, "sessionMode", R"("meeting")"))->sessionMode,
            "meeting");
  // A null and an absent key must be indistinguishable after decoding; this line covers null and
  // the next one covers absence.
  EXPECT_FALSE(records::from_json_text<interviews::Fields>(with(kPlan, "sessionMode", "null"))->sessionMode);
  EXPECT_FALSE(records::from_json_text<interviews::Fields>(kPlan)->sessionMode);
}

// A run that leaves out what may be left out: feedback, the turn's delivery, and the setup's
// profileId, planId and analysis. It also carries an unknown "extra" key and a negative startedAt,
// so the one text covers defaults, tolerance and the signed time.
constexpr std::string_view kRun =
    R"({"id":"r","startedAt":-1,"setup":{"language":"en","focus":"general","position":"","company":""},)"
    R"("turns":[{"question":"Q","answer":"A"}],"previous":[{"turn":0,"answer":"old"}],"extra":{"k":1}})";

TEST(RecordRules, PracticeRecords) {
  const auto run = records::from_json_text<practice::PracticeRun>(kRun);
  ASSERT_TRUE(run) << run.error().message;
  // Compares whole records, so a missing feedback key and an explicit null have to produce equal
  // runs, not merely two successful decodes.
  EXPECT_EQ(run.value(), records::from_json_text<practice::PracticeRun>(with(kRun, "feedback", "null")).value());
  // The rewritten text differs from kRun in two ways: "extra" is gone, because unknown keys are
  // not stored, and each absent optional appears as null in its member position. The startedAt of
  // -1 survives unchanged.
  EXPECT_EQ(
      records::to_json_text(*run),
      R"({"id":"r","startedAt":-1,"setup":{"language":"en","focus":"general","position":"","company":"",)"
      R"("profileId":null,"planId":null,"analysis":null},"turns":[{"question":"Q","answer":"A","delivery":null}],)"
      R"("previous":[{"turn":0,"answer":"old"}],"feedback":null})");

  // The object form may leave out verdict and evidence, and both are written back as null. The
  // array form is stricter, as the row with three elements below shows.
  const auto item = records::from_json_text<practice::PracticeFeedbackItem>(R"({"strength":"","improvement":"x"})");
  ASSERT_TRUE(item);
  EXPECT_EQ(records::to_json_text(*item), R"({"verdict":null,"strength":"","improvement":"x","evidence":null})");

  // Builds a list holding one turn whose durationMs is pasted in as raw JSON, so -1, 1.5 or a
  // number beyond u32 arrives exactly as written. The bad value sits three levels down, yet the
  // expected message still starts with the number error, with no path in front of it.
  const auto delivery = [](std::string_view duration) {
    return std::string(R"([{"question":"Q","answer":"A","delivery":{"durationMs":)") + std::string(duration) +
           R"(,"speakingMs":0,"longPauses":0}}])";
  };
  // An optional that may be missing from an object can still be required in an array.
  // PracticeSetup accepts six of its seven elements, so only analysis may be dropped; with five,
  // planId is missing and the length error says 5. Nested errors come first: a run whose setup
  // array has four elements reports PracticeSetup, not its own missing feedback. References
  // between members are not checked, so an attempt on turn 0 passes with no turns.
  check({
      {"run without previous", read<practice::PracticeRun>, without(kRun, "previous"), "missing field `previous`"},
      {"attempt on no turns", read<practice::PracticeRun>, with(kRun, "turns", "[]"), "ok"},
      {"duration -1", read<std::vector<practice::PracticeTurn>>, delivery("-1"), "invalid value: integer `-1`"},
      {"duration beyond u32", read<std::vector<practice::PracticeTurn>>, delivery("4294967296"),
       "invalid value: integer `4294967296`"},
      {"duration 1.5", read<std::vector<practice::PracticeTurn>>, delivery("1.5"), "invalid type: floating point"},
      {"setup array of six", read<practice::PracticeSetup>, R"(["en","general","","",null,null])", "ok"},
      {"setup array of five", read<practice::PracticeSetup>, R"(["en","general","","",null])",
       "invalid length 5, expected struct PracticeSetup with 7 elements"},
      {"setup array of four", read<practice::PracticeSetup>, R"(["en","general","",""])", "invalid length 4"},
      {"turn array of two", read<practice::PracticeTurn>, R"(["Q","A"])", "ok"},
      {"run with a short setup array", read<practice::PracticeRun>, R"(["r",0,["en","g","",""],[],[]])",
       "invalid length 4, expected struct PracticeSetup with 7 elements"},
      {"run array without feedback", read<practice::PracticeRun>, R"(["r",0,["en","g","","",null,null],[],[]])",
       "invalid length 5, expected struct PracticeRun with 6 elements"},
      {"verdict in other case", read<practice::PracticeFeedbackItem>,
       R"({"verdict":"Partial","strength":"","improvement":""})",
       "unknown variant `Partial`, expected one of `answersQuestion`, `partial`, `notAnswering`"},
      {"item array of three", read<practice::PracticeFeedbackItem>, R"([null,"s","i"])",
       "invalid length 3, expected struct PracticeFeedbackItem with 4 elements"},
      {"no items", read<practice::PracticeFeedback>, R"({"items":[]})", "ok"},
      {"items missing", read<practice::PracticeFeedback>, "{}", "missing field `items`"},
      {"items null", read<practice::PracticeFeedback>, R"({"items":null})", "invalid type: null, expected a sequence"},
      {"analysis with empty lists", read<practice::PracticeAnalysis>,
       R"({"analysisId":"a","fingerprint":"f","requirementIds":[],"topics":[]})", "ok"},
      {"empty follow-up", read<practice::FollowUp>, "{}", "ok"},
      {"null follow-up", read<practice::FollowUp>, R"({"question":null})", "ok"},
      {"follow-up array", read<practice::FollowUp>, "[null]", "ok"},
      {"five questions", read<practice::Questions>, R"({"questions":["a","b","c","d","e"]})", "ok"},
      {"curated entry with a tag", read<std::vector<practice::PracticeBankQuestion>>,
       R"([{"id":"1","question":"q","company":"c","position":"p","stage":"s","tag":"x"}])", "ok"},
      {"curated entry with null company", read<std::vector<practice::PracticeBankQuestion>>,
       R"([{"id":"1","question":"q","company":"c","position":"p","stage":"s"},)"
       R"({"id":"2","question":"q","company":null,"position":"p","stage":"s"}])",
       "invalid type: null, expected a string"},
  });
}

// Has all seven requirement keys, with an evidence object nested inside. The rows below add,
// remove or replace one key, so their messages can be traced to that change.
constexpr std::string_view kRequirement =
    R"({"id":"r1","requirement":"Go","status":"supported","explanation":"e","question":"",)"
    R"("vacancyEvidence":{"paragraphId":"v0","quote":"Go"},"profileEvidence":[]})";

TEST(RecordRules, JobAnalysisRecords) {
  // The reply is kept as its own string because it is used twice: alone as an AnalysisOutput, and
  // embedded as the "output" value of a stored analysis.
  const std::string output = std::string(R"({"scopeNote":"s","requirements":[)") + std::string(kRequirement) + "]}";
  // The two unknown keys are placed deliberately: "note" inside a profile paragraph and "later" at
  // the top level. Both belong to parts of the stored record that ignore unknown keys, so this
  // text must decode.
  const std::string analysis =
      std::string(R"({"id":"a","fingerprint":"f","createdAt":0,"snapshot":{"ruleVersion":1,"planId":"p",)"
                  R"("profileId":"q","profileName":"n","position":"d","stage":"s","language":"en-US",)"
                  R"("profile":[{"id":"p0","text":"t","note":1}],"vacancy":[]},"output":)") +
      output + R"(,"selectedIds":[],"later":true})";
  // Unknown keys are refused in the reply, its requirements and evidence, the request and the
  // selection, but ignored at the top level of JobAnalysis. Strictness belongs to each type and
  // still holds when it is nested, so an extra key in "output" fails the whole stored analysis.
  // The message lists the accepted keys, joined with "or" when there are two and introduced by
  // "one of" when there are more.
  check({
      {"empty reply", read<job_analysis::AnalysisOutput>, R"({"scopeNote":"","requirements":[]})", "ok"},
      {"requirement without question", read<job_analysis::AnalysisRequirement>, without(kRequirement, "question"),
       "missing field `question`"},
      {"evidence as string", read<job_analysis::AnalysisRequirement>, with(kRequirement, "vacancyEvidence", R"("Go")"),
       "invalid type: string, expected struct AnalysisEvidence"},
      {"evidence with extra key", read<job_analysis::AnalysisRequirement>,
       with(kRequirement, "vacancyEvidence", R"({"paragraphId":"v0","quote":"Go","score":1})"),
       "unknown field `score`, expected `paragraphId` or `quote`"},
      {"requirement with extra key", read<job_analysis::AnalysisRequirement>, with(kRequirement, "weight", "1"),
       "unknown field `weight`, expected one of `id`, `requirement`, `status`, `explanation`, `question`, "
       "`vacancyEvidence`, `profileEvidence`"},
      {"reply with extra key", read<job_analysis::AnalysisOutput>, with(output, "model", R"("x")"),
       "unknown field `model`, expected `scopeNote` or `requirements`"},
      {"status in other case", read<job_analysis::AnalysisRequirement>, with(kRequirement, "status", R"("Supported")"),
       "unknown variant `Supported`, expected one of `supported`, `clarify`, `unverified`"},
      {"null for a key", read<job_analysis::AnalysisRequirement>, with(kRequirement, "question", "null"),
       "invalid type: null"},
      {"stored analysis with extra keys", read<job_analysis::JobAnalysis>, analysis, "ok"},
      {"stored analysis with a bad reply", read<job_analysis::JobAnalysis>,
       with(analysis, "output", R"({"scopeNote":"s","requirements":[],"x":1})"), "unknown field `x`"},
      {"request without force", read<job_analysis::AnalysisRequest>,
       R"({"planId":"p","language":"id-ID","requestId":"r"})", "missing field `force`"},
      {"request with force false", read<job_analysis::AnalysisRequest>,
       R"({"planId":"p","language":"id-ID","requestId":"r","force":false})", "ok"},
      {"request with extra key", read<job_analysis::AnalysisRequest>,
       R"({"planId":"p","language":"id-ID","requestId":"r","force":false,"x":1})",
       "unknown field `x`, expected one of `planId`, `language`, `requestId`, `force`"},
      {"selection with extra key", read<job_analysis::AnalysisSelection>,
       R"({"planId":"p","language":"l","analysisId":"a","fingerprint":"f","selectedIds":[],"x":1})",
       "unknown field `x`"},
      {"rule version negative", read<job_analysis::AnalysisSnapshot>, R"([-1,"p","q","n","d","s","en-US",[],[]])",
       "invalid value: integer `-1`, expected u32"},
  });
  const auto stored = records::from_json_text<job_analysis::JobAnalysis>(analysis);
  ASSERT_TRUE(stored);
  // Unknown keys are accepted on reading but not preserved, so loading and saving a record drops
  // them. The search is case-sensitive, which is why "note" doesn't match the legitimate
  // "scopeNote" key.
  const std::string rewritten = records::to_json_text(*stored);
  EXPECT_EQ(rewritten.find("later"), std::string::npos);
  EXPECT_EQ(rewritten.find("note"), std::string::npos);
}

TEST(RecordRules, KnowledgeAndMeetingRecords) {
  const std::string document = R"({"id":"d","profileId":"p","title":"t","kind":"sop","content":"c","updatedAt":0})";
  const std::string item =
      R"({"id":"i","sessionId":"s","kind":"action","text":"t","owner":"","dueDate":"","done":false,)"
      R"("reviewed":false,"references":[],"updatedAt":0})";
  // Leaves out owner and dueDate, which have defaults in a suggestion. MeetingItem differs here:
  // removing its owner is a missing field error.
  const std::string suggestion = R"({"kind":"decision","text":"Ship it","references":[2]})";
  // Puts the given element third among five, with valid ones on both sides. A single bad entry
  // must fail the whole list; the reader doesn't skip it and return the other four.
  const auto suggestions = [&](std::string_view third) {
    return "[" + suggestion + "," + suggestion + "," + std::string(third) + "," + suggestion + "," + suggestion + "]";
  };
  // A default covers an absent key but not a null one: a suggestion without an owner decodes,
  // while "owner":null is an invalid type. Each list element is checked by itself, so a reference
  // of -1, 1.5 or 4294967296 fails the record. An enumeration can also be decoded alone from a
  // bare JSON string, as the "kind column" row does.
  check({
      {"document without time", read<knowledge::KnowledgeDocument>, without(document, "updatedAt"),
       "missing field `updatedAt`"},
      {"kind in capitals", read<knowledge::KnowledgeDocument>, with(document, "kind", R"("SOP")"),
       "unknown variant `SOP`, expected one of `project`, `product`, `sop`, `presentation`, `reference`"},
      {"document with extra key", read<knowledge::KnowledgeDocument>, with(document, "pinned", "true"), "ok"},
      {"kind column", read<knowledge::KnowledgeKind>, R"("sop")", "ok"},
      {"passage 0", read<std::vector<knowledge::RetrievedPassage>>, R"([["D1","d","t","e",0]])", "ok"},
      {"passage -1", read<std::vector<knowledge::RetrievedPassage>>,
       R"([{"citation":"D1","documentId":"d","title":"t","excerpt":"e","paragraph":1},)"
       R"({"citation":"D2","documentId":"d","title":"t","excerpt":"e","paragraph":-1}])",
       "invalid value: integer `-1`, expected u32"},
      {"item without owner", read<productivity::MeetingItem>, without(item, "owner"), "missing field `owner`"},
      {"item with extra key", read<productivity::MeetingItem>, with(item, "priority", R"({"a":[]})"), "ok"},
      {"item kind capitalised", read<productivity::MeetingItem>, with(item, "kind", R"("Action")"),
       "unknown variant `Action`, expected one of `decision`, `action`, `question`"},
      {"references -1", read<productivity::MeetingItem>, with(item, "references", "[-1]"),
       "invalid value: integer `-1`"},
      {"references beyond u32", read<productivity::MeetingItem>, with(item, "references", "[4294967296]"),
       "invalid value: integer `4294967296`"},
      {"references 1.5", read<productivity::MeetingItem>, with(item, "references", "[1.5]"),
       "invalid type: floating point `1.5`"},
      {"item array of nine", read<productivity::MeetingItem>, R"(["i","s","action","t","","",false,false,[]])",
       "invalid length 9, expected struct MeetingItem with 10 elements"},
      {"suggestion with extra key", read<productivity::Suggestion>, with(suggestion, "id", R"("x")"), "ok"},
      {"suggestion kind capitalised", read<productivity::Suggestion>, with(suggestion, "kind", R"("Action")"),
       "unknown variant `Action`"},
      {"suggestion with null owner", read<productivity::Suggestion>, with(suggestion, "owner", "null"),
       "invalid type: null, expected a string"},
      {"suggestion without references", read<productivity::Suggestion>, without(suggestion, "references"),
       "missing field `references`"},
      {"suggestion array of four", read<productivity::Suggestion>, R"(["action","t","",""])",
       "invalid length 4, expected struct Suggestion with 5 elements"},
      {"five suggestions", read<std::vector<productivity::Suggestion>>, suggestions(suggestion), "ok"},
      {"third suggestion bad", read<std::vector<productivity::Suggestion>>, suggestions(without(suggestion, "text")),
       "missing field `text`"},
  });
  const auto parsed = records::from_json_text<productivity::Suggestion>(suggestion).value();
  // The absent owner and dueDate must become empty strings. The extra parentheses are needed
  // because the preprocessor would otherwise split the braced initialiser at its commas into
  // additional macro arguments.
  EXPECT_EQ(parsed, (productivity::Suggestion{productivity::MeetingItemKind::decision, "Ship it", "", "", {2}}));
  const auto extra = records::from_json_text<productivity::MeetingItem>(with(item, "priority", "1")).value();
  // The input has eleven keys, the ten of the record plus "priority". Ten after rewriting shows
  // that the unknown key was dropped and no member was lost.
  EXPECT_EQ(json::parse(records::to_json_text(extra)).size(), 10u);
}

// Leaves out is_anonymous and user_metadata so that both the default and the optional can be
// tested by adding them.
constexpr std::string_view kUser = R"({"id":"u","email":"a@b.c","role":"authenticated"})";

TEST(RecordRules, AccountRecords) {
  const std::string token = std::string(R"({"access_token":"at","refresh_token":"rt","expires_in":3600,)"
                                        R"("token_type":"bearer","user":)") +
                            std::string(kUser) + "}";
  const std::string stored = R"({"origin":"o","refresh_token":"rt","email":"e"})";
  // Several rows separate a default from an optional. is_anonymous and visionEnabled may be absent
  // but not null, while user_metadata and avatar_url accept null. expires_in takes the full u32
  // range: 4294967295 passes and 4294967296 does not. A stored session array may omit its fifth
  // element, but a sixth is refused, so surplus elements are not ignored the way unknown object
  // keys are. A repeated key is an error; neither the first nor the last value wins.
  check({
      {"stored without user id", read<account::StoredSession>, stored, "ok"},
      {"stored with null picture", read<account::StoredSession>, with(stored, "avatar_url", "null"), "ok"},
      {"stored without origin", read<account::StoredSession>, without(stored, "origin"), "missing field `origin`"},
      {"stored without token", read<account::StoredSession>, without(stored, "refresh_token"),
       "missing field `refresh_token`"},
      {"stored without email", read<account::StoredSession>, without(stored, "email"), "missing field `email`"},
      {"stored array of four", read<account::StoredSession>, R"(["u","o","rt","e"])", "ok"},
      {"stored array of three", read<account::StoredSession>, R"(["u","o","rt"])",
       "invalid length 3, expected struct StoredSession with 5 elements"},
      {"stored array of six", read<account::StoredSession>, R"(["u","o","rt","e",null,1])", "invalid length 6"},
      {"lifetime 3600.0", read<account::AuthSession>, with(token, "expires_in", "3600.0"),
       "invalid type: floating point `3600.0`, expected u32"},
      {"lifetime -1", read<account::AuthSession>, with(token, "expires_in", "-1"), "invalid value: integer `-1`"},
      {"lifetime beyond u32", read<account::AuthSession>, with(token, "expires_in", "4294967296"),
       "invalid value: integer `4294967296`"},
      {"lifetime 0", read<account::AuthSession>, with(token, "expires_in", "0"), "ok"},
      {"lifetime max", read<account::AuthSession>, with(token, "expires_in", "4294967295"), "ok"},
      {"extra keys at both levels", read<account::AuthSession>,
       with(with(token, "expires_at", "1"), "user", with(kUser, "app_metadata", R"({"provider":"email"})")), "ok"},
      {"null anonymous flag", read<account::AuthUser>, with(kUser, "is_anonymous", "null"),
       "invalid type: null, expected a boolean"},
      {"null metadata", read<account::AuthUser>, with(kUser, "user_metadata", "null"), "ok"},
      {"switches without vision", read<account::Capabilities>, R"({"authEnabled":true,"aiEnabled":false})", "ok"},
      {"switches without ai", read<account::Capabilities>, R"({"authEnabled":true})", "missing field `aiEnabled`"},
      {"null vision switch", read<account::Capabilities>,
       R"({"authEnabled":true,"aiEnabled":true,"visionEnabled":null})", "invalid type: null, expected a boolean"},
      {"repeated key", read<account::Capabilities>, R"({"authEnabled":true,"aiEnabled":true,"aiEnabled":false})",
       "duplicate field `aiEnabled`"},
  });
  // Supplies one metadata key, so the checks below can tell a value that was read (picture) from
  // one left empty (avatar_url), and confirm that is_anonymous falls back to false.
  const auto user = records::from_json_text<account::AuthUser>(with(kUser, "user_metadata", R"({"picture":"p"})"));
  ASSERT_TRUE(user);
  EXPECT_FALSE(user->is_anonymous);
  EXPECT_EQ(user->user_metadata->picture, "p");
  EXPECT_FALSE(user->user_metadata->avatar_url);
  // The two absent keys are written differently: user_id is a plain string with a default and
  // comes out as "", while avatar_url is an optional and comes out as null.
  EXPECT_EQ(records::to_json_text(records::from_json_text<account::StoredSession>(stored).value()),
            R"({"user_id":"","origin":"o","refresh_token":"rt","email":"e","avatar_url":null})");
}

// Leaves out contact and queuePosition, and uses a status that the ticket must accept as plain
// text. The category and the two times are likewise arbitrary strings.
constexpr std::string_view kTicket =
    R"({"id":"t","number":"PL-1","subject":"s","category":"app","status":"escalated","createdAt":"c",)"
    R"("updatedAt":"u","unread":0,"revision":1})";

TEST(RecordRules, ReviewSupportCommunityAndTutorialRecords) {
  // The messageId is negative to show that the member is signed; the messages below name its type
  // as i64.
  const std::string draft = R"({"field":"notes","before":"","after":"a","evidence":"e","messageId":-3})";
  const std::string review =
      R"({"id":"i","sessionId":"s","profileId":"p","field":"notes","before":"","after":"a","evidence":"e",)"
      R"("messageId":1,"profileRevision":2})";
  const std::string privacy = R"({"version":"2026-11-03","accepted":true,"sharing":false,"sharedCount":0})";
  const std::string video =
      R"({"id":"v","category":"start","title_id":"Mulai","title_en":"Start","description_id":"d",)"
      R"("description_en":"d","asset_id":"a","locale":"id-ID","sort_order":0})";
  // Strictness is set per type here too, and the wrapper can be looser than its content:
  // profile_review::Output ignores an extra "note", but a draft inside it refuses "score".
  // ProfileReview also refuses unknown keys. The tutorial keys use snake case, so "titleId" is
  // skipped as unknown and the error names the missing title_id instead. A list has no object
  // form, so "{}" is refused where "[]" is an empty list.
  check({
      {"draft with extra key", read<profile_review::Output>, "{\"suggestions\":[" + with(draft, "score", "0.9") + "]}",
       "unknown field `score`"},
      {"reply with extra key", read<profile_review::Output>, "{\"suggestions\":[" + draft + "],\"note\":1}", "ok"},
      {"no proposals", read<profile_review::Output>, R"({"suggestions":[]})", "ok"},
      {"proposals missing", read<profile_review::Output>, "{}", "missing field `suggestions`"},
      {"proposals null", read<profile_review::Output>, R"({"suggestions":null})", "invalid type: null"},
      {"message id as text", read<profile_review::Draft>, with(draft, "messageId", R"("12")"),
       "invalid type: string, expected i64"},
      {"message id 12.0", read<profile_review::Draft>, with(draft, "messageId", "12.0"),
       "invalid type: floating point `12.0`, expected i64"},
      {"review without revision", read<profile_review::ProfileReview>, without(review, "profileRevision"),
       "missing field `profileRevision`"},
      {"review with added key", read<profile_review::ProfileReview>, with(review, "status", R"("pending")"),
       "unknown field `status`, expected one of `id`, `sessionId`, `profileId`, `field`, `before`, `after`, "
       "`evidence`, `messageId`, `profileRevision`"},
      {"ticket with unknown status", read<account::SupportTicket>, kTicket.data(), "ok"},
      {"ticket without unread", read<account::SupportTicket>, without(kTicket, "unread"), "missing field `unread`"},
      {"ticket without revision", read<account::SupportTicket>, without(kTicket, "revision"),
       "missing field `revision`"},
      {"ticket without number", read<account::SupportTicket>, without(kTicket, "number"), "missing field `number`"},
      {"ticket number as number", read<account::SupportTicket>, with(kTicket, "number", "42"),
       "invalid type: integer `42`, expected a string"},
      {"queue 0", read<account::SupportTicket>, with(kTicket, "queuePosition", "0"), "ok"},
      {"queue max", read<account::SupportTicket>, with(kTicket, "queuePosition", "4294967295"), "ok"},
      {"queue -1", read<account::SupportTicket>, with(kTicket, "queuePosition", "-1"), "invalid value: integer"},
      {"queue 1.5", read<account::SupportTicket>, with(kTicket, "queuePosition", "1.5"), "invalid type: floating"},
      {"queue beyond u32", read<account::SupportTicket>, with(kTicket, "queuePosition", "4294967296"),
       "invalid value: integer"},
      {"detail without messages", read<account::SupportDetail>, "{\"ticket\":" + std::string(kTicket) + "}",
       "missing field `messages`"},
      {"ticket list", read<std::vector<account::SupportTicket>>, "[]", "ok"},
      {"ticket list as object", read<std::vector<account::SupportTicket>>, "{}",
       "invalid type: map, expected a sequence"},
      {"privacy without sharing start", read<account::PrivacyState>, privacy, "ok"},
      {"privacy without accepted", read<account::PrivacyState>, without(privacy, "accepted"),
       "missing field `accepted`"},
      {"privacy without version", read<account::PrivacyState>, without(privacy, "version"), "missing field `version`"},
      {"privacy without count", read<account::PrivacyState>, without(privacy, "sharedCount"),
       "missing field `sharedCount`"},
      {"privacy count 2.5", read<account::PrivacyState>, with(privacy, "sharedCount", "2.5"), "invalid type"},
      {"privacy count -1", read<account::PrivacyState>, with(privacy, "sharedCount", "-1"), "invalid value"},
      {"privacy accepted as text", read<account::PrivacyState>, with(privacy, "accepted", R"("true")"),
       "invalid type: string, expected a boolean"},
      {"links without telegram", read<account::SocialLinks>, R"({"discord":"","whatsapp":""})",
       "missing field `telegram`"},
      {"links with null telegram", read<account::SocialLinks>, R"({"discord":"","whatsapp":"","telegram":null})",
       "invalid type: null"},
      {"tutorial without asset", read<std::vector<account::TutorialVideo>>, "[" + without(video, "asset_id") + "]",
       "missing field `asset_id`"},
      {"tutorial with null asset", read<std::vector<account::TutorialVideo>>,
       "[" + video + "," + with(video, "asset_id", "null") + "]", "invalid type: null"},
      {"tutorial with camelCase title", read<account::TutorialVideo>,
       with(without(video, "title_id"), "titleId", R"("Mulai")"), "missing field `title_id`"},
      {"tutorial order max", read<account::TutorialVideo>, with(video, "sort_order", "4294967295"), "ok"},
      {"tutorial order -1", read<account::TutorialVideo>, with(video, "sort_order", "-1"), "invalid value"},
      {"tutorial order 2.5", read<account::TutorialVideo>, with(video, "sort_order", "2.5"), "invalid type"},
      {"tutorial order beyond u32", read<account::TutorialVideo>, with(video, "sort_order", "4294967296"),
       "invalid value"},
      {"tutorial repeated key", read<account::TutorialVideo>,
       R"({"id":"v","id":"w","category":"c","title_id":"","title_en":"","description_id":"","description_en":"",)"
       R"("asset_id":"","locale":"","sort_order":0})",
       "duplicate field `id`"},
  });
  const auto ticket = records::from_json_text<account::SupportTicket>(kTicket).value();
  // A status that isn't in a fixed set is kept word for word, unlike the enumerated status of an
  // interview plan, where an unknown name fails the decode.
  EXPECT_EQ(ticket.status, "escalated");
  // The absent contact and queuePosition are written as null at their member positions, between
  // keys that were in the input, and not appended at the end.
  EXPECT_EQ(records::to_json_text(ticket),
            R"({"id":"t","number":"PL-1","subject":"s","category":"app","status":"escalated","contact":null,)"
            R"("createdAt":"c","updatedAt":"u","queuePosition":null,"unread":0,"revision":1})");
}

}  // namespace
}  // namespace parlune
