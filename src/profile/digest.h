// The résumé digest that travels with every answer request: a résumé that fits
// 1,500 estimated tokens is kept whole; a longer one loses whole entries, oldest
// work experience first, with a visible marker where text was removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::profile {

inline constexpr std::uint64_t kDigestTokenLimit = 1500;
inline constexpr std::string_view kTrimMarker = "\n[... older experience trimmed to fit 1,500 token limit ...]\n";
// What tells that a text already carries the marker.
inline constexpr std::string_view kTrimMarkerStart = "[... older experience trimmed";

// The résumé as trimming sees it; the texts point into the parsed text.
struct ResumeEntry {
  std::optional<std::string_view> header;
  std::vector<std::string_view> lines;
  std::optional<unsigned> year;  // the earliest year found in it
  std::size_t index = 0;         // reading order among all entries
};

struct ResumeSection {
  std::optional<std::string_view> heading;
  bool is_experience = false;
  std::vector<ResumeEntry> entries;
};

std::string digest_resume(std::string_view text);
std::string trim_digest(std::string_view text, std::uint64_t limit);

bool is_section_heading(std::string_view line);
// The smallest run of exactly four ASCII digits from 1970 to 2099.
std::optional<unsigned> earliest_year(std::string_view text);

std::vector<ResumeSection> parse_resume(std::string_view text);
// Entry indexes in the order they are removed: dated experience by year, then
// undated experience from the bottom, then every other entry from the bottom.
std::vector<std::size_t> removal_order(const std::vector<ResumeSection>& sections);
// `removed` holds one flag per entry index.
std::string build_digest_text(const std::vector<ResumeSection>& sections, const std::vector<bool>& removed);

}  // namespace parlune::profile
