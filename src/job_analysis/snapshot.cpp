#include "job_analysis/snapshot.h"

#include "base/unicode_text.h"
#include "records/codec.h"

namespace parlune::job_analysis {

namespace {

constexpr std::uint32_t kRuleVersion = 1;

std::string without_carriage_returns_before_line_feeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t from = 0; from < text.size();) {
    const auto pair = text.find("\r\n", from);
    if (pair == std::string_view::npos) {
      out.append(text.substr(from));
      break;
    }
    out.append(text.substr(from, pair - from));
    from = pair + 1;  // the line feed starts the next run
  }
  return out;
}

}  // namespace

std::vector<AnalysisParagraph> split_paragraphs(std::string_view text, char prefix) {
  const std::string normalised = without_carriage_returns_before_line_feeds(text);
  std::vector<AnalysisParagraph> paragraphs;
  std::string_view rest = normalised;
  while (true) {
    const auto cut = rest.find("\n\n");
    std::string paragraph = base::collapse_unicode_space(rest.substr(0, cut));
    if (!paragraph.empty()) {
      paragraphs.push_back({std::string(1, prefix) + std::to_string(paragraphs.size()), std::move(paragraph)});
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 2);
  }
  return paragraphs;
}

Result<BuiltSnapshot, std::string> build_analysis_snapshot(const AnalysisSource& source, std::string_view language) {
  if (language != "id-ID" && language != "en-US") return tl::unexpected(std::string("language"));
  if (base::is_blank(source.vacancy)) return tl::unexpected(std::string("vacancy"));
  if (base::is_blank(source.resume_text) && base::is_blank(source.notes)) return tl::unexpected(std::string("profile"));
  if (base::is_blank(source.position)) return tl::unexpected(std::string("position"));

  const std::string profile_text = source.resume_text + "\n\n" + source.notes;
  if (base::count_chars(profile_text) + base::count_chars(source.vacancy) > kMaxAnalysisCharacters) {
    return tl::unexpected(std::string("length"));
  }

  AnalysisSnapshot snapshot;
  snapshot.ruleVersion = kRuleVersion;
  snapshot.planId = source.plan_id;
  snapshot.profileId = source.profile_id;
  snapshot.profileName = base::collapse_unicode_space(source.profile_name);
  snapshot.position = base::collapse_unicode_space(source.position);
  snapshot.stage = base::collapse_unicode_space(source.stage);
  snapshot.language = std::string(language);
  snapshot.profile = split_paragraphs(profile_text, 'p');
  snapshot.vacancy = split_paragraphs(source.vacancy, 'v');
  if (snapshot.profile.size() + snapshot.vacancy.size() > kMaxAnalysisParagraphs) {
    return tl::unexpected(std::string("length"));
  }
  std::string json = records::to_json_text(snapshot);
  if (base::count_utf16_units(json) > kMaxSnapshotUtf16Units) return tl::unexpected(std::string("length"));
  return BuiltSnapshot{std::move(snapshot), std::move(json)};
}

}  // namespace parlune::job_analysis
