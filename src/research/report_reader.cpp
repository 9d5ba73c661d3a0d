/*
 * Turns a parsed answer of the responses form into a CompanyResearchReport, or refuses it with a
 * research error. The parser walks the output items in order, joins their text parts and moves
 * each part's citations to positions in the joined text. Annotations that fail a check are dropped
 * singly, while a missing status, output, search or source refuses the whole answer. Citations and
 * the address handed out for opening go through the same link check, so both follow one rule.
 */
#include "research/report_reader.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "base/clock.h"
#include "base/unicode_text.h"
#include "net/whatwg_url.h"
#include "research/research_texts.h"

namespace parlune::research {
namespace {

bool is_a(const nlohmann::json& item, std::string_view type) {
  if (!item.is_object()) return false;
  const auto found = item.find("type");
  return found != item.end() && found->is_string() && found->get_ref<const std::string&>() == type;
}

// A float such as 3.0, a string or -3 gives nothing; an integer stored as signed is accepted when
// it is not negative.
std::optional<std::uint64_t> whole_number(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0) return found->get<std::uint64_t>();
  return std::nullopt;
}

// Missing or malformed usage stays unknown rather than zero, and a count above the field's range
// is capped: 5000000000 becomes 4294967295.
std::optional<std::uint32_t> token_count(const nlohmann::json& answer, std::string_view key) {
  const auto usage = answer.find("usage");
  if (usage == answer.end() || !usage->is_object()) return std::nullopt;
  const auto count = whole_number(*usage, key);
  if (!count) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*count, std::numeric_limits<std::uint32_t>::max()));
}

// The annotation as a citation of a part that starts at `base` and is `length` characters long.
std::optional<ResearchCitation> citation_of(const nlohmann::json& annotation, std::size_t base, std::size_t length) {
  if (!is_a(annotation, "url_citation")) return std::nullopt;
  const auto start = whole_number(annotation, "start_index");
  const auto end = whole_number(annotation, "end_index");
  const auto url = annotation.find("url");
  // Positions are relative to the part, with end exclusive: in a part of 5 characters, 0 to 5
  // passes, while 2 to 2 and 3 to 6 are dropped.
  if (!start || !end || *start >= *end || *end > length) return std::nullopt;
  if (url == annotation.end() || !url->is_string() || !is_https_source_link(url->get_ref<const std::string&>())) {
    return std::nullopt;
  }
  const auto title = annotation.find("title");
  std::string title_text =
      title != annotation.end() && title->is_string()
          ? std::string(base::first_chars(title->get_ref<const std::string&>(), kMaxCitationTitleChars))
          : std::string(texts::kUntitledSource);
  return ResearchCitation{static_cast<std::uint32_t>(base + *start), static_cast<std::uint32_t>(base + *end),
                          std::move(title_text), url->get<std::string>()};
}

// The day is taken in UTC: 86400000 ms is 86400 s and gives 1970-01-02. gmtime_r fills the
// caller's struct, so concurrent calls share no buffer.
std::string utc_date(std::int64_t unix_millis) {
  const std::time_t seconds = static_cast<std::time_t>(unix_millis / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

}  // namespace

lib::AppError research_error(std::string_view details) {
  return lib::detailed_error(lib::ErrorKind::Research, "error.internal", details);
}

std::optional<std::string> https_source_address(std::string_view link) {
  // The limit is checked before parsing, so an overlong link never reaches the URL reader.
  if (link.size() > kMaxSourceLinkBytes) return std::nullopt;
  const auto url = net::parse_web_url(link);
  if (!url || url->scheme != "https" || url->host.empty()) return std::nullopt;
  if (!url->username.empty() || url->password) return std::nullopt;
  return net::web_url_text(*url);
}

bool is_https_source_link(std::string_view link) { return https_source_address(link).has_value(); }

Result<CompanyResearchReport, lib::AppError> parse_research_response(const nlohmann::json& answer,
                                                                     const std::string& company_id,
                                                                     const std::string& model) {
  // A status of another JSON type simply compares unequal, so it counts as incomplete just like a
  // missing one.
  const auto status = answer.is_object() ? answer.find("status") : answer.end();
  if (!answer.is_object() || status == answer.end() || *status != "completed") {
    return unexpected(research_error(texts::kReportIncomplete));
  }
  const auto output = answer.find("output");
  if (output == answer.end() || !output->is_array()) return unexpected(research_error(texts::kReportInvalid));

  CompanyResearchReport report;
  report.companyId = company_id;
  report.model = model;
  // Counts characters, not bytes, since citation positions are in characters; using report.size()
  // would shift the citations that follow a multibyte character.
  std::size_t characters = 0;
  std::vector<ResearchCitation> citations;
  for (const auto& item : *output) {
    // operator[] on a const item needs the key to exist, so contains has to come first.
    if (is_a(item, "web_search_call") && item.contains("status") && item["status"] == "completed") ++report.searchCalls;
    if (!is_a(item, "message") || !item.contains("content") || !item["content"].is_array()) continue;
    for (const auto& part : item["content"]) {
      if (!is_a(part, "output_text")) continue;
      // The separator counts as a character too: after a first part of 5 the next base is 6, and a
      // citation there from 2 to 4 becomes 8 to 10.
      if (!report.report.empty()) {
        report.report += '\n';
        ++characters;
      }
      const std::size_t base = characters;
      const auto text = part.find("text");
      const std::string_view piece = text != part.end() && text->is_string()
                                         ? std::string_view(text->get_ref<const std::string&>())
                                         : std::string_view();
      const std::size_t length = base::count_chars(piece);
      report.report += piece;
      characters += length;
      const auto annotations = part.find("annotations");
      if (annotations == part.end() || !annotations->is_array()) continue;
      for (const auto& annotation : *annotations) {
        if (auto citation = citation_of(annotation, base, length)) citations.push_back(std::move(*citation));
      }
    }
  }
  std::stable_sort(citations.begin(), citations.end(),
                   [](const ResearchCitation& a, const ResearchCitation& b) { return a.start < b.start; });
  // With spans 0 to 10, 5 to 8 and 10 to 12, the second is dropped and the third kept, because end
  // is exclusive. The stable sort lets the earlier annotation win when two start at the same
  // place.
  std::uint32_t reached = 0;
  for (auto& citation : citations) {
    if (citation.start < reached) continue;
    reached = citation.end;
    report.citations.push_back(std::move(citation));
  }
  // The size is that of the joined text in bytes, and the citations are those left after overlaps
  // were dropped.
  if (base::is_blank(report.report) || report.searchCalls == 0 || report.report.size() > kMaxReportBytes ||
      report.citations.empty()) {
    return unexpected(research_error(texts::kReportUnsupported));
  }
  report.researchedOn = utc_date(base::now_unix_millis());
  report.inputTokens = token_count(answer, "input_tokens");
  report.outputTokens = token_count(answer, "output_tokens");
  return report;
}

}  // namespace parlune::research
