#include "job_analysis/snapshot.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include "base/byte_count.h"
#include "base/unicode_text.h"
#include "base/utf16_units.h"
#include "json/writer.h"

namespace parlune::job_analysis {

namespace {

constexpr std::uint32_t kRuleVersion = 1;

// Where the paragraph from `from` on ends, and `next` where the one after it
// starts: a blank line, as "\n\n" or, with a CR LF line end, "\n\r\n". Read
// in the text as given: the carriage returns that a CR LF text would lose
// only ever stand beside a line feed, which collapses into the same space.
std::size_t paragraph_end(std::string_view text, std::size_t from, std::size_t& next) {
  for (std::size_t at = text.find('\n', from); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == '\n') {
      next = at + 2;
      return at;
    }
    if (at + 2 < text.size() && text[at + 1] == '\r' && text[at + 2] == '\n') {
      next = at + 3;
      return at;
    }
  }
  return std::string_view::npos;
}

// The bytes of one paragraph's JSON besides its text: a comma, the keys, the
// quotes and braces and the longest id.
constexpr std::size_t kParagraphFrame =
    sizeof(R"(,{"id":"p","text":""})") + std::numeric_limits<std::size_t>::digits10 + 1;

// A text to split, with the most paragraphs it can hold: each but the last
// ends at a blank line.
struct SplitText {
  explicit SplitText(std::string_view text) : text(text), most(base::count_byte(text, '\n') / 2 + 1) {}

  // The room its paragraphs take in the JSON, escapes aside: collapsing never
  // lengthens a text, and writes up to sixteen bytes past its end.
  std::size_t json_room() const { return text.size() + kParagraphFrame * most + 16; }

  std::string_view text;
  std::size_t most;
};

char* put(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

// The paragraphs of `text` after those already in `paragraphs`, numbered on,
// and each appended to `json` as an element of their array. A paragraph is
// collapsed straight into the JSON and copied from there into the record;
// only one with a byte that needs an escape is written again by the escaper.
void append_paragraphs(const SplitText& split, char prefix, std::vector<AnalysisParagraph>& paragraphs,
                       std::string& json) {
  const std::string_view text = split.text;
  // Written in place into room made once, then cut to what was written.
  std::size_t length = json.size();
  json.resize(length + split.json_room());
  for (std::size_t from = 0;;) {
    std::size_t next = 0;
    const std::size_t end = paragraph_end(text, from, next);
    const std::string_view source = text.substr(from, end == std::string_view::npos ? end : end - from);
    char* const start = json.data() + length;
    char* at = put(start + (paragraphs.empty() ? 0 : 1), R"({"id":")");
    char* const id = at;
    *at++ = prefix;
    at = std::to_chars(at, at + std::numeric_limits<std::size_t>::digits10 + 1, paragraphs.size()).ptr;
    const std::string_view id_text(id, static_cast<std::size_t>(at - id));
    at = put(at, R"(","text":")");
    char* const collapsed_end = base::collapse_unicode_space_to(source, at);
    if (collapsed_end != at) {
      if (!paragraphs.empty()) *start = ',';
      const std::string_view collapsed(at, static_cast<std::size_t>(collapsed_end - at));
      const auto& paragraph = paragraphs.emplace_back(std::string(id_text), std::string(collapsed));
      if (json::plain_length(collapsed) == collapsed.size()) {
        length = static_cast<std::size_t>(put(collapsed_end, R"("})") - json.data());
      } else {
        std::string escaped;
        json::append_string(escaped, paragraph.text);
        escaped += '}';
        // In place from its opening quote, the text and its end took the
        // collapsed bytes and three more: the room after it grows by what
        // the escapes add.
        const std::size_t text_at = static_cast<std::size_t>(at - 1 - json.data());
        json.resize(json.size() + escaped.size() - (collapsed.size() + 3));
        std::memcpy(json.data() + text_at, escaped.data(), escaped.size());
        length = text_at + escaped.size();
      }
    }
    if (end == std::string_view::npos) break;
    from = next;
  }
  json.resize(length);
}

// The snapshot's members before its paragraphs, as records::to_json_text
// writes them, up to the opening of the profile's array.
void append_head(const AnalysisSnapshot& snapshot, std::string& json) {
  std::array<char, 16> version{};
  json += R"({"ruleVersion":)";
  json.append(version.data(), std::to_chars(version.data(), version.data() + version.size(), snapshot.ruleVersion).ptr);
  const std::pair<std::string_view, const std::string*> names[] = {{R"(,"planId":)", &snapshot.planId},
                                                                   {R"(,"profileId":)", &snapshot.profileId},
                                                                   {R"(,"profileName":)", &snapshot.profileName},
                                                                   {R"(,"position":)", &snapshot.position},
                                                                   {R"(,"stage":)", &snapshot.stage},
                                                                   {R"(,"language":)", &snapshot.language}};
  for (const auto& [key, value] : names) {
    json += key;
    json::append_string(json, *value);
  }
  json += R"(,"profile":[)";
}

}  // namespace

std::vector<AnalysisParagraph> split_paragraphs(std::string_view text, char prefix) {
  const SplitText split(text);
  std::vector<AnalysisParagraph> paragraphs;
  paragraphs.reserve(split.most);
  std::string json;  // written on the way and not needed here
  append_paragraphs(split, prefix, paragraphs, json);
  return paragraphs;
}

Result<BuiltSnapshot, std::string> build_analysis_snapshot(const AnalysisSource& source, std::string_view language) {
  if (language != "id-ID" && language != "en-US") return unexpected(std::string("language"));
  if (base::is_blank(source.vacancy)) return unexpected(std::string("vacancy"));
  if (base::is_blank(source.resume_text) && base::is_blank(source.notes)) return unexpected(std::string("profile"));
  if (base::is_blank(source.position)) return unexpected(std::string("position"));

  // The profile is the résumé, a blank line and the notes: counted and split
  // in its two parts, without joining them. A text has no more characters
  // than bytes, so only a long one is counted.
  const std::size_t bytes = source.resume_text.size() + 2 + source.notes.size() + source.vacancy.size();
  if (bytes > kMaxAnalysisCharacters) {
    const std::size_t profile_chars = base::count_chars(source.resume_text) + 2 + base::count_chars(source.notes);
    if (profile_chars + base::count_chars(source.vacancy) > kMaxAnalysisCharacters) {
      return unexpected(std::string("length"));
    }
  }

  AnalysisSnapshot snapshot;
  snapshot.ruleVersion = kRuleVersion;
  snapshot.planId = source.plan_id;
  snapshot.profileId = source.profile_id;
  snapshot.profileName = base::collapse_unicode_space(source.profile_name);
  snapshot.position = base::collapse_unicode_space(source.position);
  snapshot.stage = base::collapse_unicode_space(source.stage);
  snapshot.language = std::string(language);
  const std::size_t names = source.plan_id.size() + source.profile_id.size() + source.profile_name.size() +
                            source.position.size() + source.stage.size() + language.size();
  // Room for the JSON as it is written, escapes aside: the names, the keys and
  // quotes around them and each text's paragraphs.
  constexpr std::size_t kHead = 256;
  const SplitText resume(source.resume_text);
  const SplitText notes(source.notes);
  const SplitText vacancy(source.vacancy);
  std::string json;
  json.reserve(kHead + names + resume.json_room() + notes.json_room() + vacancy.json_room());
  append_head(snapshot, json);
  snapshot.profile.reserve(resume.most + notes.most);
  append_paragraphs(resume, 'p', snapshot.profile, json);
  append_paragraphs(notes, 'p', snapshot.profile, json);
  json += R"(],"vacancy":[)";
  snapshot.vacancy.reserve(vacancy.most);
  append_paragraphs(vacancy, 'v', snapshot.vacancy, json);
  json += "]}";
  if (snapshot.profile.size() + snapshot.vacancy.size() > kMaxAnalysisParagraphs) {
    return unexpected(std::string("length"));
  }
  // The writer's output is valid UTF-8, and has no more UTF-16 units than bytes.
  if (json.size() > kMaxSnapshotUtf16Units && base::count_utf16_units_of_valid_utf8(json) > kMaxSnapshotUtf16Units) {
    return unexpected(std::string("length"));
  }
  return BuiltSnapshot{std::move(snapshot), std::move(json)};
}

}  // namespace parlune::job_analysis
