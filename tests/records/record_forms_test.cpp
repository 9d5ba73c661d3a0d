// Each record's exact written form (key order, null for none) and its round trip.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "account/auth_session_record.h"
#include "account/community/privacy.h"
#include "account/community/transcript_line_record.h"
#include "account/community/tutorial_video_record.h"
#include "account/google/google_start_record.h"
#include "account/managed/capabilities_record.h"
#include "account/managed/transcription_text_record.h"
#include "account/support/social_links.h"
#include "account/support/support_ticket_record.h"
#include "ai/chat_message_record.h"
#include "ai/stt/transcription_response_record.h"
#include "assistant/assistant_config_record.h"
#include "audio/speaker_role_record.h"
#include "interviews/company_profile_record.h"
#include "interviews/interview_plan_record.h"
#include "job_analysis/analysis_record.h"
#include "json/writer.h"
#include "knowledge/knowledge_document_record.h"
#include "knowledge/retrieved_passage_record.h"
#include "local_stt/local_model_status_record.h"
#include "os/hotkey_binding_record.h"
#include "os/settings_page_record.h"
#include "os/stealth_test_result_record.h"
#include "practice/practice_questions_record.h"
#include "practice/practice_run_record.h"
#include "preferences/app_preferences_record.h"
#include "presets/session_preset_record.h"
#include "productivity/meeting_item_record.h"
#include "profile/cv_import_result_record.h"
#include "profile/token_budget_record.h"
#include "profile_review/profile_review_record.h"
#include "records/codec.h"
#include "session/generation_mode_record.h"

namespace parlune {
namespace {

// Checks both directions against one literal. The decode starts from the expected text and not
// from the text just written, so a mistake made alike in writing and reading cannot cancel itself
// out. T must have an equality operator.
template <class T>
void expect_form(const T& record, std::string_view text) {
  // Many calls share this helper, so a failure is tagged with the first 60 characters of the
  // expected text. substr stops at the end of shorter texts such as "vision" in quotes.
  SCOPED_TRACE(std::string(text.substr(0, 60)));
  EXPECT_EQ(records::to_json_text(record), text);
  const auto back = records::from_json_text<T>(text);
  // A failed decode leaves nothing to dereference below. ASSERT_TRUE returns from this helper
  // only; the calling test goes on with its next record.
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, record);
}

// These two ids are also spelled out inside the expected texts below, so a change here has to be
// repeated there.
const char* const kPlanId = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char* const kProfileId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Shared by the check of the configuration alone and the one nested in a preset. interviewPlanId
// is the one field left unset, so that the written form shows a null in the middle of the record.
assistant::AssistantConfig technical_config() {
  assistant::AssistantConfig config;
  config.accessMode = assistant::AccessMode::managedPreview;
  config.mode = assistant::AssistantMode::technical;
  config.sourceLanguage = "Indonesian";
  config.translationLanguage = "English";
  config.answerLanguage = "Indonesian";
  config.translations = true;
  config.codingLanguage = "C++";
  config.profileId = kProfileId;
  config.knowledgeIds = {"k-1", "k-2"};
  config.setupVersion = 1;
  config.answerMode = assistant::AnswerMode::manual;
  config.answerLength = assistant::AnswerLength::detailed;
  config.answerStyle = assistant::AnswerStyle::direct;
  config.generationLimit = 25;
  config.transcriptionTerms = {"Kubernetes", "gRPC"};
  return config;
}

// Must mirror technical_config field by field, in declaration order. The adjacent raw literals are
// joined by the compiler into one string, so the line breaks here add nothing to the text, and
// each piece has to carry its own commas.
constexpr std::string_view kTechnicalConfig =
    R"({"accessMode":"managedPreview","mode":"technical","sourceLanguage":"Indonesian","translationLanguage":"English",)"
    R"("answerLanguage":"Indonesian","translations":true,"codingLanguage":"C++",)"
    R"("profileId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","interviewPlanId":null,"knowledgeIds":["k-1","k-2"],)"
    R"("setupVersion":1,"answerMode":"manual","answerLength":"detailed","answerStyle":"direct","generationLimit":25,)"
    R"("transcriptionTerms":["Kubernetes","gRPC"]})";

// The expected texts are exact, so adding, renaming or reordering a field in one of these records
// fails here.
TEST(RecordForms, ConfigurationAndWindowRecords) {
  // micDevice is left unset, next to a loopbackDevice that has a value, to show that an empty
  // device is written as null and not left out.
  preferences::AppPreferences prefs;
  prefs.onboardingCompleted = true;
  prefs.onboardingStep = 5;
  prefs.consentAccepted = true;
  prefs.saveTranscripts = false;
  prefs.retentionDays = 14;
  prefs.micEnabled = true;
  prefs.transcriptionEngine = preferences::TranscriptionEngine::localWhisper;
  prefs.answerProvider = preferences::ProviderId::groq;
  prefs.localWhisperModel = preferences::LocalWhisperModel::small;
  prefs.loopbackDevice = "Realtek HD Audio Output";
  expect_form(prefs,
              R"({"onboardingCompleted":true,"onboardingStep":5,"consentAccepted":true,"saveTranscripts":false,)"
              R"("retentionDays":14,"micEnabled":true,"transcriptionEngine":"localWhisper","answerProvider":"groq",)"
              R"("localWhisperModel":"small","loopbackDevice":"Realtek HD Audio Output","micDevice":null})");

  expect_form(technical_config(), kTechnicalConfig);

  // The preset is filled by position, so the arguments must follow the member order. Its config is
  // expected to look exactly as it does alone, which is why the same constant is spliced in. It is
  // wrapped in std::string because a string_view cannot be joined with +.
  expect_form(presets::SessionPreset{"3b241101-e2bb-4255-8caf-4136c566a962", "Tech screen", technical_config(),
                                     preferences::TranscriptionEngine::groq, preferences::ProviderId::openAi,
                                     preferences::LocalWhisperModel::tiny},
              std::string(R"({"id":"3b241101-e2bb-4255-8caf-4136c566a962","name":"Tech screen","config":)") +
                  std::string(kTechnicalConfig) +
                  R"(,"transcriptionEngine":"groq","answerProvider":"openAi","localWhisperModel":"tiny"})");

  // One binding differs from its default and the other equals it. Both keys are written in either
  // case, so a reader never has to infer the default from a missing key.
  expect_form(std::vector<os::HotkeyBinding>{{os::HotkeyAction::forceAnswer, "Ctrl+Shift+Space", "Ctrl+Space"},
                                             {os::HotkeyAction::decreaseTextSize, "Ctrl+Alt+-", "Ctrl+Alt+-"}},
              R"([{"action":"forceAnswer","combo":"Ctrl+Shift+Space","defaultCombo":"Ctrl+Space"},)"
              R"({"action":"decreaseTextSize","combo":"Ctrl+Alt+-","defaultCombo":"Ctrl+Alt+-"}])");
  // An enum on its own is a bare JSON string, quotes included, and goes through the same round
  // trip as a record.
  expect_form(os::SettingsPage::interviews, R"("interviews")");
  expect_form(session::GenerationMode::vision, R"("vision")");
  expect_form(os::StealthTestResult{true, "Overlay hidden from capture"},
              R"({"passed":true,"details":"Overlay hidden from capture"})");
}

TEST(RecordForms, SpeechAndModelRecords) {
  // Keys here are in snake case, unlike those of most records in these tests. The first segment
  // has both numbers and the second has a null, and 0.01f must come out as 0.01 without the extra
  // digits of a double.
  expect_form(ai::OpenAiTranscriptionResponse{"Tell me about yourself.", {{-0.25f, 0.01f}, {std::nullopt, 0.5f}}},
              R"({"text":"Tell me about yourself.","segments":[{"avg_logprob":-0.25,"no_speech_prob":0.01},)"
              R"({"avg_logprob":null,"no_speech_prob":0.5}]})");
  expect_form(ai::OpenAiSimpleResponse{"Halo"}, R"({"text":"Halo"})");
  expect_form(audio::SpeakerRole::candidate, R"("candidate")");
  // Two byte counts hold the same number, with the downloading flag between them. The expected
  // text fixes which key each belongs to: downloadBytes before the flag, downloadedBytes after it.
  expect_form(local_stt::LocalModelStatus{preferences::LocalWhisperModel::base, true, true, 59707625, false, 59707625},
              R"({"model":"base","installed":true,"cpuSupported":true,"downloadBytes":59707625,"downloading":false,)"
              R"("downloadedBytes":59707625})");
  // Here the total is called totalBytes and follows the downloaded count. The two values differ,
  // so a swap would show.
  expect_form(local_stt::LocalModelProgress{preferences::LocalWhisperModel::small, 1048576, 190085487},
              R"({"model":"small","downloadedBytes":1048576,"totalBytes":190085487})");
  // Chat messages leave through an in-memory value: content before role.
  const ai::ChatMessage message{"user", "What is a mutex?"};
  // The value tree sorts its keys, so the same message has two written forms depending on the path
  // taken: content first here, role first in the direct text below.
  EXPECT_EQ(json::write(records::to_value(message)), R"({"content":"What is a mutex?","role":"user"})");
  EXPECT_EQ(records::to_json_text(message), R"({"role":"user","content":"What is a mutex?"})");
}

// Covers the two interview records, each with values for strings, lists and times.
TEST(RecordForms, InterviewRecords) {
  // Members are set by name because the record is long. Four are left alone and show what a fresh
  // plan holds: introductionScriptId is null, meetingUrl and followUp are empty strings, and
  // translations is false.
  interviews::InterviewPlan plan;
  plan.id = kPlanId;
  plan.sessionMode = assistant::AssistantMode::interview;
  plan.profileId = kProfileId;
  plan.companyId = "c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11";
  plan.title = "Backend engineer, round 2";
  plan.position = "Backend Engineer";
  // The line break must leave as the two characters \n. In the raw literal below those are a
  // backslash and an n, not a real newline.
  plan.vacancy = "Go, PostgreSQL,\nKafka";
  plan.stage = "Technical";
  plan.format = interviews::InterviewFormat::onsite;
  // Too large for 32 bits, whose unsigned maximum is 4294967295, so the field has to keep 64-bit
  // integers exactly.
  plan.scheduledAt = 1767225600000;
  plan.timeZone = "Asia/Jakarta";
  plan.durationMinutes = 60;
  plan.location = "Jl. Sudirman 1";
  plan.interviewer = "Rina";
  plan.notes = "Bring portfolio";
  plan.questions = "Team size?";
  plan.status = interviews::InterviewStatus::scheduled;
  plan.sourceLanguage = "English";
  plan.answerLanguage = "English";
  plan.translationLanguage = "Indonesian";
  plan.answerStyle = assistant::AnswerStyle::professional;
  plan.answerLength = assistant::AnswerLength::concise;
  plan.preparation = {"profile", "company"};
  plan.createdAt = 1764547200000;
  plan.updatedAt = 1764633600000;
  // Empty text is written as "" and an unset optional as null. The two must not be merged, or the
  // round trip would not give back an equal plan.
  expect_form(
      plan, R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","sessionMode":"interview",)"
            R"("profileId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","companyId":"c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11",)"
            R"("introductionScriptId":null,"title":"Backend engineer, round 2","position":"Backend Engineer",)"
            R"("vacancy":"Go, PostgreSQL,\nKafka","stage":"Technical","format":"onsite","scheduledAt":1767225600000,)"
            R"("timeZone":"Asia/Jakarta","durationMinutes":60,"location":"Jl. Sudirman 1","meetingUrl":"",)"
            R"("interviewer":"Rina","notes":"Bring portfolio","questions":"Team size?","followUp":"",)"
            R"("status":"scheduled","sourceLanguage":"English","answerLanguage":"English",)"
            R"("translationLanguage":"Indonesian","translations":false,"answerStyle":"professional",)"
            R"("answerLength":"concise","preparation":["profile","company"],"createdAt":1764547200000,)"
            R"("updatedAt":1764633600000})");

  // Filled by position, and the first eight members are all given as strings, so a swap would
  // still compile; only the expected text would reveal it. The zero in createdAt is written as 0,
  // not as null.
  expect_form(interviews::CompanyProfile{"c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11",
                                         "Nusantara Pay",
                                         "Jakarta",
                                         "https://nusantarapay.example",
                                         "Fintech",
                                         "Payments for SMEs",
                                         "QRIS",
                                         "Series B",
                                         {"https://news.example/a"},
                                         "2025-11-30",
                                         0,
                                         1764633600000},
              R"({"id":"c2a1e7f0-4c1b-4a52-9d8b-2f9f0c6d1e11","name":"Nusantara Pay","location":"Jakarta",)"
              R"("website":"https://nusantarapay.example","industry":"Fintech","about":"Payments for SMEs",)"
              R"("products":"QRIS","researchNotes":"Series B","sourceUrls":["https://news.example/a"],)"
              R"("researchedOn":"2025-11-30","createdAt":0,"updatedAt":1764633600000})");
}

// A run nests several levels of records, lists and optionals, and is written and read back as a
// whole.
TEST(RecordForms, PracticeRecords) {
  practice::PracticeRun run;
  run.id = "9b2f7a4e-1d3c-4e5f-8a6b-7c8d9e0f1a2b";
  run.startedAt = 1764633600000;
  // The empty company and the absent planId sit close together to keep "" and null apart. The 64
  // repeated letters are carried as ordinary text, and the expected form builds the same run with
  // the same count.
  run.setup = {"en",
               "behavioral",
               "Backend Engineer",
               "",
               kProfileId,
               std::nullopt,
               practice::PracticeAnalysis{"a-1", std::string(64, 'f'), {"r2"}, {"Go services"}}};
  // The first turn has a delivery record and the second has none, so one list shows both the
  // nested object and the null. An unanswered question keeps an empty answer.
  run.turns = {{"Tell me about a failure.", "We shipped late once.", practice::PracticeDelivery{42000, 30500, 2}},
               {"What did you learn?", "", std::nullopt}};
  // turn is 0 here, and a zero number is written out like any other.
  run.previous = {{0, "First try"}};
  // Two items, in the same number as the turns above. The second has no verdict and no evidence,
  // which gives null for an enum and for a string, while its strength is empty text.
  run.feedback =
      practice::PracticeFeedback{{{practice::PracticeVerdict::partial, "Honest", "Add numbers.", "shipped late"},
                                  {std::nullopt, "", "Answer the question.", std::nullopt}}};
  // The expected text is assembled around the 64-letter run. The temporary string lives until the
  // call returns, so the string_view parameter stays valid throughout.
  expect_form(run, R"({"id":"9b2f7a4e-1d3c-4e5f-8a6b-7c8d9e0f1a2b","startedAt":1764633600000,"setup":{"language":"en",)"
                   R"("focus":"behavioral","position":"Backend Engineer","company":"",)"
                   R"("profileId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","planId":null,"analysis":{"analysisId":"a-1",)"
                   R"("fingerprint":")" +
                       std::string(64, 'f') +
                       R"(","requirementIds":["r2"],"topics":["Go services"]}},)"
                       R"("turns":[{"question":"Tell me about a failure.","answer":"We shipped late once.",)"
                       R"("delivery":{"durationMs":42000,"speakingMs":30500,"longPauses":2}},)"
                       R"({"question":"What did you learn?","answer":"","delivery":null}],)"
                       R"("previous":[{"turn":0,"answer":"First try"}],"feedback":{"items":[{"verdict":"partial",)"
                       R"("strength":"Honest","improvement":"Add numbers.","evidence":"shipped late"},)"
                       R"({"verdict":null,"strength":"","improvement":"Answer the question.","evidence":null}]}})");

  // Unused text fields are still written, as empty strings, so the object has all five keys.
  expect_form(practice::PracticeBankQuestion{"q-17", "Why this company?", "", "", ""},
              R"({"id":"q-17","question":"Why this company?","company":"","position":"","stage":""})");
  // These two are checked for reading only: they are decoded from a literal and one property is
  // compared, with no claim about how they would be written.
  EXPECT_EQ(records::from_json_text<practice::Questions>(R"({"questions":["A?","B?"]})").value().questions.size(), 2u);
  EXPECT_EQ(records::from_json_text<practice::FollowUp>(R"({"question":"Why?"})").value().question, "Why?");
}

// Used alone and again inside a view, always against kSampleAnalysis, so both checks depend on the
// two staying in step.
job_analysis::JobAnalysis sample_analysis() {
  using namespace job_analysis;
  // Paragraphs carry short ids, p for the profile and v for the vacancy, and the evidence further
  // down refers to them.
  AnalysisSnapshot snapshot{1,
                            kPlanId,
                            kProfileId,
                            "Ayu",
                            "Backend Engineer",
                            "Technical",
                            "en-US",
                            {{"p0", "Five years of Go."}, {"p1", "Led a team of 4."}},
                            {{"v0", "Go and Kafka."}}};
  // The sample is consistent in itself: r1 quotes "Go" from v0 and all of p0, both found in the
  // snapshot. r2 has no profile evidence, so that an empty list appears as [] and not as null.
  AnalysisOutput output{
      "Two requirements.",
      {{"r1", "Go", RequirementStatus::supported, "Years of Go.", "", {"v0", "Go"}, {{"p0", "Five years of Go."}}},
       {"r2", "Kafka", RequirementStatus::unverified, "Not mentioned.", "Used Kafka?", {"v0", "Kafka"}, {}}}};
  // The last list names r2, one of the requirement ids above. The codec carries these links as
  // plain strings, so keeping them matched is up to whoever edits the sample.
  return JobAnalysis{
      "5d0c6a52-8e3b-4f7a-9c1d-2e4f6a8b0c1d", std::string(64, 'a'), 1764633600000, snapshot, output, {"r2"}};
}

// Mirrors sample_analysis exactly, including the run of 64 letters that the function builds with a
// count. Since it is embedded unchanged in a larger text below, it must remain one complete
// object.
constexpr std::string_view kSampleAnalysis =
    R"({"id":"5d0c6a52-8e3b-4f7a-9c1d-2e4f6a8b0c1d","fingerprint":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
    R"("createdAt":1764633600000,"snapshot":{"ruleVersion":1,"planId":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
    R"("profileId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","profileName":"Ayu","position":"Backend Engineer",)"
    R"("stage":"Technical","language":"en-US","profile":[{"id":"p0","text":"Five years of Go."},)"
    R"({"id":"p1","text":"Led a team of 4."}],"vacancy":[{"id":"v0","text":"Go and Kafka."}]},)"
    R"("output":{"scopeNote":"Two requirements.","requirements":[{"id":"r1","requirement":"Go","status":"supported",)"
    R"("explanation":"Years of Go.","question":"","vacancyEvidence":{"paragraphId":"v0","quote":"Go"},)"
    R"("profileEvidence":[{"paragraphId":"p0","quote":"Five years of Go."}]},{"id":"r2","requirement":"Kafka",)"
    R"("status":"unverified","explanation":"Not mentioned.","question":"Used Kafka?",)"
    R"("vacancyEvidence":{"paragraphId":"v0","quote":"Kafka"},"profileEvidence":[]}]},"selectedIds":["r2"]})";

TEST(RecordForms, JobAnalysisRecords) {
  expect_form(sample_analysis(), kSampleAnalysis);
  // A finished analysis goes with a fingerprint and a null issue. The expected text wraps the
  // constant, adding just the outer keys and the closing brace.
  expect_form(job_analysis::JobAnalysisView{"Ayu", std::string(64, 'a'), std::nullopt, sample_analysis()},
              R"({"profileName":"Ayu","fingerprint":")" + std::string(64, 'a') + R"(","issue":null,"analysis":)" +
                  std::string(kSampleAnalysis) + "}");
  // The reverse case: an issue is present while the fingerprint and the analysis are both null.
  // All four keys are written in both cases.
  expect_form(job_analysis::JobAnalysisView{"Ayu", std::nullopt, "vacancy", std::nullopt},
              R"({"profileName":"Ayu","fingerprint":null,"issue":"vacancy","analysis":null})");
  expect_form(
      job_analysis::AnalysisRequest{kPlanId, "id-ID", "req-1", true},
      R"({"planId":"0f8fad5b-d9cb-469f-a165-70867728950e","language":"id-ID","requestId":"req-1","force":true})");
  // A two-letter fingerprint and an analysisId that is no UUID both pass, as the codec checks the
  // type of these fields and not their format.
  expect_form(job_analysis::AnalysisSelection{kPlanId, "en-US", "a-1", "ff", {"r1", "r3"}},
              R"({"planId":"0f8fad5b-d9cb-469f-a165-70867728950e","language":"en-US","analysisId":"a-1",)"
              R"("fingerprint":"ff","selectedIds":["r1","r3"]})");
}

// Groups the records around a user's profile and meetings. Transcript lines are the exception in
// that they are compared through the value tree.
TEST(RecordForms, KnowledgeProfileAndMeetingRecords) {
  expect_form(knowledge::KnowledgeDocument{"d-1", kProfileId, "Runbook", knowledge::KnowledgeKind::sop,
                                           "Step 1: page on-call.", 1764633600000},
              R"({"id":"d-1","profileId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Runbook","kind":"sop",)"
              R"("content":"Step 1: page on-call.","updatedAt":1764633600000})");
  expect_form(knowledge::KnowledgeKind::sop, R"("sop")");
  // A list at the top level is written as a JSON array, even with a single passage in it.
  expect_form(std::vector<knowledge::RetrievedPassage>{{"D1", "d-1", "Runbook", "page on-call", 3}},
              R"([{"citation":"D1","documentId":"d-1","title":"Runbook","excerpt":"page on-call","paragraph":3}])");

  // Order is count, limit, isOver, isWarning. 1349 of 1500 is just under 90 percent, and the flag
  // is off.
  const profile::TokenLimitState within{1349, 1500, false, false};
  // The figures agree with each other: 1349 + 719 + 3150 + 501 = 5719. 3150 of 3500 is exactly 90
  // percent and has its warning set, 501 of 500 is over, and isValid is false. The flags are given
  // as literals, so this checks their form and not how they are worked out.
  expect_form(profile::ProfileTokenBudget{within,
                                          {719, 800, false, false},
                                          {3150, 3500, false, true},
                                          {501, 500, true, true},
                                          {5719, 6000, false, true},
                                          false},
              R"({"resume":{"count":1349,"limit":1500,"isOver":false,"isWarning":false},)"
              R"("jobDescription":{"count":719,"limit":800,"isOver":false,"isWarning":false},)"
              R"("notes":{"count":3150,"limit":3500,"isOver":false,"isWarning":true},)"
              R"("customInstructions":{"count":501,"limit":500,"isOver":true,"isWarning":true},)"
              R"("total":{"count":5719,"limit":6000,"isOver":false,"isWarning":true},"isValid":false})");
  // Text with a line break again, this time in the first field, next to a digest without one.
  expect_form(profile::CvImportResult{"Ayu\nGo developer", "Go developer, 5 years", 9, "cv.pdf"},
              R"({"text":"Ayu\nGo developer","resumeDigest":"Go developer, 5 years","tokenEstimate":9,)"
              R"("sourceName":"cv.pdf"})");

  // The two adjacent booleans have different values, so done and reviewed cannot be swapped
  // unnoticed. The references are a list of numbers, written without quotes.
  expect_form(productivity::MeetingItem{"e1b2c3d4-0000-4000-8000-000000000001",
                                        "s-1",
                                        productivity::MeetingItemKind::action,
                                        "Send the report",
                                        "Budi",
                                        "Friday",
                                        false,
                                        true,
                                        {3, 4},
                                        1764633600000},
              R"({"id":"e1b2c3d4-0000-4000-8000-000000000001","sessionId":"s-1","kind":"action",)"
              R"("text":"Send the report","owner":"Budi","dueDate":"Friday","done":false,"reviewed":true,)"
              R"("references":[3,4],"updatedAt":1764633600000})");
  // Sorted keys put at first, although the line is built with turn first and at last. Only the
  // written tree is compared here; nothing is read back.
  EXPECT_EQ(json::write(records::to_value(account::TranscriptLine{3, "system", "Hello", 1764633600123})),
            R"({"at":1764633600123,"channel":"system","text":"Hello","turn":3})");

  // The negative messageId shows that the field is signed. An empty before stays an empty string
  // next to a filled after.
  expect_form(profile_review::ProfileReview{"1c0f9d5e-3a7b-4c2d-8e6f-0a1b2c3d4e5f", "s-1", kProfileId, "notes", "",
                                            "Speaks Japanese.", "I speak Japanese", -7, 1764633600000},
              R"({"id":"1c0f9d5e-3a7b-4c2d-8e6f-0a1b2c3d4e5f","sessionId":"s-1",)"
              R"("profileId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","field":"notes","before":"",)"
              R"("after":"Speaks Japanese.","evidence":"I speak Japanese","messageId":-7,)"
              R"("profileRevision":1764633600000})");
}

// Key style varies between these records, some in camel case and some in snake case, so each
// expected text has to be taken as it stands and not adjusted to its neighbours.
TEST(RecordForms, AccountAndServiceRecords) {
  // The keys are in snake case and the missing avatar is an explicit null.
  expect_form(account::StoredSession{"u-1", "https://api.parlune.example", "rt-123", "ayu@example.com", std::nullopt},
              R"({"user_id":"u-1","origin":"https://api.parlune.example","refresh_token":"rt-123",)"
              R"("email":"ayu@example.com","avatar_url":null})");
  // The ticket is an object of its own inside the detail, with the messages beside it as a list.
  // contact is null, queuePosition is a real 0, and the last three numbers all differ, so their
  // order is checked too.
  expect_form(account::SupportDetail{{"t-1", "PL-0042", "Audio", "audio", "awaiting_user", std::nullopt,
                                      "2025-12-01T10:00:00Z", "2025-12-01T11:00:00Z", 0, 1, 3},
                                     {{"m-1", "admin", "Please retry", "2025-12-01T11:00:00Z", "awaiting_user"}}},
              R"({"ticket":{"id":"t-1","number":"PL-0042","subject":"Audio","category":"audio",)"
              R"("status":"awaiting_user","contact":null,"createdAt":"2025-12-01T10:00:00Z",)"
              R"("updatedAt":"2025-12-01T11:00:00Z","queuePosition":0,"unread":1,"revision":3},)"
              R"("messages":[{"id":"m-1","author":"admin","body":"Please retry","createdAt":"2025-12-01T11:00:00Z",)"
              R"("event":"awaiting_user"}]})");
  // The times and the version are strings in this record, so they pass through unchanged and no
  // date is parsed.
  expect_form(account::PrivacyState{"2026-11-03", true, true, 2, "2025-12-01T10:00:00Z"},
              R"({"version":"2026-11-03","accepted":true,"sharing":true,"sharedCount":2,)"
              R"("sharingSince":"2025-12-01T10:00:00Z"})");
  // A link that is not set is an empty string here, not a null, and its key is still written.
  expect_form(account::SocialLinks{"https://discord.gg/x", "", "https://t.me/x"},
              R"({"discord":"https://discord.gg/x","whatsapp":"","telegram":"https://t.me/x"})");
  // The ending _id means two things in this record: title_id and description_id hold the
  // Indonesian texts, paired with the _en ones, while asset_id is an identifier. sort_order comes
  // last, as a number.
  expect_form(
      account::TutorialVideo{"v-1", "start", "Mulai", "Start", "Cara mulai", "How to start", "asset-9", "id-ID", 1},
      R"({"id":"v-1","category":"start","title_id":"Mulai","title_en":"Start","description_id":"Cara mulai",)"
      R"("description_en":"How to start","asset_id":"asset-9","locale":"id-ID","sort_order":1})");
  // Four booleans in a row are easy to misplace. The single false is expected under visionEnabled,
  // the third key.
  expect_form(account::Capabilities{true, true, false, true},
              R"({"authEnabled":true,"aiEnabled":true,"visionEnabled":false,"researchEnabled":true})");
  // Even a record with one field is written as an object with its key, not as the bare value.
  expect_form(account::Start{"https://accounts.example/o"}, R"({"url":"https://accounts.example/o"})");
  expect_form(account::Text{"Halo"}, R"({"text":"Halo"})");
}

}  // namespace
}  // namespace parlune
