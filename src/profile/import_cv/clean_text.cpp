/*
 * Cleans résumé text in two passes over the same lines. The first counts short lines by their
 * trimmed, lower-cased form; the second drops page numbers, lines seen more than twice and surplus
 * blank lines, and evens out the white space of the rest. The count must be complete before
 * anything is kept, because the first copy of a repeated line goes as well.
 */
#include "profile/import_cv/clean_text.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/unicode_text.h"

namespace parlune::profile {
namespace {

// Lines of at most this many bytes may be headers or footers.
constexpr std::size_t kMaxRepeatedLineBytes = 60;
// Page numbers are shorter than this.
constexpr std::size_t kMaxPageNumberBytes = 26;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool only_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

bool empty_or_digits(std::string_view text) { return text.empty() || only_digits(text); }

std::string_view strip_leading(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

std::string_view strip_trailing(std::string_view text, std::string_view suffix) {
  while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at;
    // next_char moves the position it is given past the character, so it works on a copy and `at`
    // still marks where the word starts.
    const char32_t c = base::next_char(text, next);
    if (base::is_unicode_space(c)) {
      at = next;
      continue;
    }
    std::size_t end = at;
    while (end < text.size()) {
      std::size_t after = end;
      if (base::is_unicode_space(base::next_char(text, after))) break;
      end = after;
    }
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// "page 3", "page 3 of 10", "- 7 -", "12", "3 / 10": `lowered` is trimmed and lower-case.
bool is_page_number(std::string_view lowered) {
  if (lowered.size() >= kMaxPageNumberBytes) return false;
  if (lowered.size() >= 5 && lowered.starts_with("page ")) {
    const auto rest = base::trim_unicode_space(strip_leading(lowered, "page "));
    // The set holds single characters, not words: "page 3 of 10" and "page 3/10" pass, while "page
    // 3 summary" does not.
    if (rest.find_first_not_of("0123456789-/ of") == std::string_view::npos) return true;
  }
  if (lowered.size() >= 2 && lowered.starts_with("- ") && lowered.ends_with(" -")) {
    const auto rest = base::trim_unicode_space(strip_trailing(strip_leading(lowered, "- "), " -"));
    if (empty_or_digits(rest)) return true;
  }
  if (only_digits(lowered)) return true;
  const auto words = split_words(lowered);
  // The separator must stand between spaces: "3 / 10" is three words, but "3/10" is one and is not
  // taken for a page number.
  return words.size() == 3 && only_digits(words[0]) && (words[1] == "/" || words[1] == "of") && only_digits(words[2]);
}

bool may_repeat(std::string_view trimmed) {
  // List items are exempt, so a bullet that recurs under several jobs is neither counted nor
  // dropped.
  return !trimmed.empty() && trimmed.size() <= kMaxRepeatedLineBytes && !is_list_item(trimmed);
}

// Leading white space as one space per byte (at most four); runs of ASCII
// blanks inside become one space; trailing white space goes.
std::string normalise_line(std::string_view line) {
  const auto body = base::trim_unicode_space(line);
  // The trimmed view points into `line`, so the distance between the two starts is the indentation
  // in bytes. Six blanks become four spaces, one tab becomes one.
  const std::size_t leading = static_cast<std::size_t>(body.data() - line.data());
  std::string out(std::min<std::size_t>(leading, 4), ' ');
  bool in_run = false;
  for (const char c : body) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!in_run) out += ' ';
      in_run = true;
    } else {
      out += c;
      in_run = false;
    }
  }
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // What follows the last line feed is added even when empty, so an empty text gives one empty
      // line.
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

bool is_list_item(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t next = at;
    if (!base::is_unicode_space(base::next_char(line, next))) break;
    at = next;
  }
  const auto rest = line.substr(at);
  for (const std::string_view marker : {"*", "-", "+", "\u2022", "\u2014"}) {
    if (rest.starts_with(marker)) return true;
  }
  std::size_t digits = 0;
  while (digits < rest.size() && is_ascii_digit(rest[digits])) ++digits;
  // The length test comes first and keeps both reads inside the view. "1. Led" and "2) Built"
  // match; "3.5 years" does not, because no space follows the dot.
  return digits > 0 && digits + 1 < rest.size() && (rest[digits] == '.' || rest[digits] == ')') &&
         rest[digits + 1] == ' ';
}

std::string clean_resume_text(std::string_view text) {
  const auto lines = split_lines(text);
  std::map<std::string, unsigned, std::less<>> seen;
  for (const auto line : lines) {
    const auto trimmed = base::trim_unicode_space(line);
    if (may_repeat(trimmed)) ++seen[base::to_lower_full(trimmed)];
  }

  std::vector<std::string> kept;
  bool last_was_blank = false;
  for (const auto line : lines) {
    const auto trimmed = base::trim_unicode_space(line);
    if (trimmed.empty()) {
      // A run of blank lines shrinks to one, and none is kept before the first text line. Dropped
      // lines leave last_was_blank alone, so blanks around a page number merge too.
      if (last_was_blank || kept.empty()) continue;
      kept.emplace_back();
      last_was_blank = true;
      continue;
    }
    const std::string lowered = base::to_lower_full(trimmed);
    if (is_page_number(lowered)) continue;
    if (may_repeat(trimmed)) {
      const auto count = seen.find(lowered);
      // Two copies are both kept; with a third, all of them go, whatever their letter case.
      if (count != seen.end() && count->second > 2) continue;
    }
    // Takes the untrimmed line, since the indentation is read from it.
    kept.push_back(normalise_line(line));
    last_was_blank = false;
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '\n';
    out += kept[i];
  }
  // Removes a blank line left at the end, and with it the indentation of the first line.
  return std::string(base::trim_unicode_space(out));
}

}  // namespace parlune::profile
