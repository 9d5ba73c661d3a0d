#include "job_analysis/snapshot.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/unicode_text.h"
#include "base/utf16_units.h"
#include "records/codec.h"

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

// The most paragraphs `text` can hold: each but the last ends at a blank line.
std::size_t most_paragraphs(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) / 2 + 1;
}

// "p<n>" or "v<n>".
std::string paragraph_id(char prefix, std::size_t number) {
  std::array<char, 24> id{prefix};
  const auto end = std::to_chars(id.data() + 1, id.data() + id.size(), number).ptr;
  return std::string(id.data(), end);
}

// The paragraphs of `text` after those already in `paragraphs`, numbered on.
void append_paragraphs(std::string_view text, char prefix, std::vector<AnalysisParagraph>& paragraphs) {
  for (std::size_t from = 0;;) {
    std::size_t next = 0;
    const std::size_t end = paragraph_end(text, from, next);
    const std::size_t length = end == std::string_view::npos ? end : end - from;
    std::string paragraph = base::collapse_unicode_space(text.substr(from, length));
    if (!paragraph.empty()) paragraphs.emplace_back(paragraph_id(prefix, paragraphs.size()), std::move(paragraph));
    if (end == std::string_view::npos) break;
    from = next;
  }
}

}  // namespace

std::vector<AnalysisParagraph> split_paragraphs(std::string_view text, char prefix) {
  std::vector<AnalysisParagraph> paragraphs;
  paragraphs.reserve(most_paragraphs(text));
  append_paragraphs(text, prefix, paragraphs);
  return paragraphs;
}

Result<BuiltSnapshot, std::string> build_analysis_snapshot(const AnalysisSource& source, std::string_view language) {
  if (language != "id-ID" && language != "en-US") return tl::unexpected(std::string("language"));
  if (base::is_blank(source.vacancy)) return tl::unexpected(std::string("vacancy"));
  if (base::is_blank(source.resume_text) && base::is_blank(source.notes)) return tl::unexpected(std::string("profile"));
  if (base::is_blank(source.position)) return tl::unexpected(std::string("position"));

  // The profile is the résumé, a blank line and the notes: counted and split
  // in its two parts, without joining them. A text has no more characters
  // than bytes, so only a long one is counted.
  const std::size_t bytes = source.resume_text.size() + 2 + source.notes.size() + source.vacancy.size();
  if (bytes > kMaxAnalysisCharacters) {
    const std::size_t profile_chars = base::count_chars(source.resume_text) + 2 + base::count_chars(source.notes);
    if (profile_chars + base::count_chars(source.vacancy) > kMaxAnalysisCharacters) {
      return tl::unexpected(std::string("length"));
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
  snapshot.profile.reserve(most_paragraphs(source.resume_text) + most_paragraphs(source.notes));
  append_paragraphs(source.resume_text, 'p', snapshot.profile);
  append_paragraphs(source.notes, 'p', snapshot.profile);
  snapshot.vacancy = split_paragraphs(source.vacancy, 'v');
  if (snapshot.profile.size() + snapshot.vacancy.size() > kMaxAnalysisParagraphs) {
    return tl::unexpected(std::string("length"));
  }
  // Collapsing never lengthens a text: without escapes, the JSON is at most
  // the source's bytes and the keys and quotes around each value.
  constexpr std::size_t kParagraphFrame = sizeof(R"(,{"id":"p200","text":""})");
  constexpr std::size_t kSnapshotFrame = 256;
  const std::size_t names = source.plan_id.size() + source.profile_id.size() + source.profile_name.size() +
                            source.position.size() + source.stage.size() + language.size();
  const std::size_t expected =
      bytes + names + kSnapshotFrame + kParagraphFrame * (snapshot.profile.size() + snapshot.vacancy.size());
  std::string json = records::to_json_text(snapshot, expected);
  // The writer's output is valid UTF-8, and has no more UTF-16 units than bytes.
  if (json.size() > kMaxSnapshotUtf16Units && base::count_utf16_units_of_valid_utf8(json) > kMaxSnapshotUtf16Units) {
    return tl::unexpected(std::string("length"));
  }
  return BuiltSnapshot{std::move(snapshot), std::move(json)};
}

}  // namespace parlune::job_analysis
