/*
 * Shortens a résumé to a token limit by dropping whole entries. The text is split into sections
 * and entries that are views into it, the entries are put in removal order, and a running estimate
 * is updated after each removal; the text is built only once the estimate fits. If dropping every
 * entry is not enough, the remaining text is cut line by line. The entry index ties the steps
 * together, since the order, the removal flags and the estimate's tables all use it. The estimate
 * has to count exactly what build_digest_text writes, so the two must change together.
 */
#include "profile/digest.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <set>

#include "base/unicode_text.h"
#include "profile/token_estimate.h"

namespace parlune::profile {
namespace {

constexpr std::size_t kLongestHeading = 40;
constexpr auto kExperienceWords =
    std::to_array<std::string_view>({"experience", "employment", "work history", "career", "pengalaman"});

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_bullet(std::string_view text) { return text.starts_with('*') || text.starts_with('-'); }

// Matches parts of the lower-cased line, so "Work Experience:" counts, as does any longer heading
// that contains one of the words.
bool is_experience_heading(std::string_view heading) {
  const std::string lower = base::to_lower_full(heading);
  return std::any_of(kExperienceWords.begin(), kExperienceWords.end(),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// Finds entry headers without markup, such as "Engineer | 2019". A bullet like "- Led the 2019
// audit" has a hyphen and a year too, but stays a line of the current entry.
bool opens_dated_entry(std::string_view trimmed) {
  const bool has_separator = trimmed.find('|') != std::string_view::npos ||
                             trimmed.find("\u2013") != std::string_view::npos ||
                             trimmed.find('-') != std::string_view::npos;
  return has_separator && earliest_year(trimmed) && !starts_with_bullet(trimmed);
}

std::optional<unsigned> earlier(std::optional<unsigned> a, std::optional<unsigned> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// Sizes of one piece of the digest text, as the token estimate counts them.
struct PieceSize {
  std::uint64_t chars = 0;
  std::uint64_t words = 0;
  std::uint64_t leading_space = 0;   // chars before the first non-space one
  std::uint64_t trailing_space = 0;  // chars after the last non-space one
  bool has_content = false;
};

// Adds to what earlier calls counted, but a word cut across two calls would count twice, so
// callers pass whole lines and line feeds. "  ab c " followed by "\n" gives 8 chars, 2 words, 2
// leading and 2 trailing spaces.
void add_to(PieceSize& size, std::string_view text) {
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const bool space = base::is_unicode_space(base::next_char(text, pos));
    ++size.chars;
    if (space) {
      if (size.has_content) {
        ++size.trailing_space;
      } else {
        ++size.leading_space;
      }
    } else {
      if (!in_word) ++size.words;
      size.has_content = true;
      size.trailing_space = 0;
    }
    in_word = !space;
  }
}

PieceSize size_of(std::initializer_list<std::string_view> texts) {
  PieceSize size;
  for (auto text : texts) add_to(size, text);
  return size;
}

// Character sums over piece positions.
class CharSums {
 public:
  // A binary indexed tree counted from one: position p is kept at node p + 1 and node 0 stays
  // unused, which lets both loops end. Updates and prefix sums take logarithmic time.
  explicit CharSums(std::size_t count) : tree_(count + 1, 0) {}
  void add(std::size_t at, std::int64_t delta) {
    // The expression i & (~i + 1) is the lowest set bit of i; adding it leads to the next node
    // covering the position. With 8 positions, position 2 updates nodes 3, 4 and 8.
    for (std::size_t i = at + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // Sum over the positions before `end`.
  std::int64_t before(std::size_t end) const {
    std::int64_t sum = 0;
    // Taking the lowest set bit away visits ranges that do not overlap: an end of 6 adds node 6
    // (positions 4 and 5) and node 4 (positions 0 to 3).
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<std::int64_t> tree_;
};

// The digest text's estimate as entries are removed one by one, without
// building the text: every piece ends in a line feed, so words never join
// across pieces, and trimming only reaches into the first and last piece that
// hold a non-space character.
class DigestEstimate {
 public:
  // Lays the pieces out in the order build_digest_text writes them, including markers that are
  // still hidden, because tokens() takes piece positions as text positions. Entry indexes must run
  // from 0 without gaps, as parse_resume numbers them, since they address the tables directly.
  explicit DigestEstimate(const std::vector<ResumeSection>& sections) {
    const PieceSize marker = size_of({kTrimMarker});
    const PieceSize separator = size_of({"\n"});
    std::vector<bool> shown;
    const auto push = [&](const PieceSize& size, bool included) {
      pieces_.push_back(size);
      shown.push_back(included);
      return pieces_.size() - 1;
    };
    preamble_is_untitled_ = !sections.empty() && !sections[0].heading;
    std::size_t entries = 0;
    for (const auto& section : sections) entries += section.entries.size();
    entry_piece_.resize(entries);
    entry_section_.resize(entries);
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const auto& section = sections[s];
      if (section.heading) {
        // A blank line goes before a heading when something was written before it.
        const std::size_t at = push(separator, s > 0);
        // Remembered because this blank line depends on the preamble: once all entries before the
        // first heading are gone, nothing precedes that heading and no blank line is written.
        if (s == 1 && preamble_is_untitled_) preamble_separator_ = at;
        push(size_of({*section.heading, "\n"}), true);
      }
      for (const auto& entry : section.entries) {
        PieceSize size;
        if (entry.header) add_to(size, *entry.header), add_to(size, "\n");
        for (auto line : entry.lines) add_to(size, line), add_to(size, "\n");
        entry_piece_[entry.index] = push(size, true);
        entry_section_[entry.index] = s;
      }
      // The marker gets its place now and is shown when the section first loses an entry. kNone
      // keeps the table aligned with the section numbers.
      section_marker_.push_back(section.is_experience ? push(marker, false) : kNone);
      remaining_.push_back(section.entries.size());
      has_experience_entries_ = has_experience_entries_ || (section.is_experience && !section.entries.empty());
    }
    end_marker_ = push(marker, false);
    included_.assign(pieces_.size(), false);
    sums_ = CharSums(pieces_.size());
    // Every piece starts excluded and the shown ones go through include(), so the sums, the word
    // count and the content set start out consistent.
    for (std::size_t at = 0; at < pieces_.size(); ++at) {
      if (shown[at]) include(at);
    }
  }

  // Call it at most once per entry, as the remaining count goes down without a check. Experience
  // entries must come first, the way removal_order lists them, or the end marker would be counted
  // wrongly.
  void remove(std::size_t entry_index) {
    exclude(entry_piece_[entry_index]);
    const std::size_t section = entry_section_[entry_index];
    --remaining_[section];
    if (section_marker_[section] != kNone) include(section_marker_[section]);
    // Experience entries go first, so the end marker shows exactly when there are none.
    if (!has_experience_entries_) include(end_marker_);
    if (section == 0 && preamble_is_untitled_ && remaining_[0] == 0 && preamble_separator_ != kNone) {
      exclude(preamble_separator_);
    }
  }

  // Trimming removes all pieces outside the first and last with content, plus the outer space of
  // those two. The estimate is the larger of a quarter of the characters and four thirds of the
  // words, both rounded up: 100 characters and 20 words give max(25, 27) = 27.
  std::uint64_t tokens() const {
    if (with_content_.empty()) return 0;
    const std::size_t first = *with_content_.begin();
    const std::size_t last = *with_content_.rbegin();
    const auto total = static_cast<std::uint64_t>(sums_.before(pieces_.size()));
    const auto leading = static_cast<std::uint64_t>(sums_.before(first)) + pieces_[first].leading_space;
    const auto trailing = total - static_cast<std::uint64_t>(sums_.before(last + 1)) + pieces_[last].trailing_space;
    const std::uint64_t chars = total - leading - trailing;
    return std::max((chars + 3) / 4, (4 * words_ + 2) / 3);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void include(std::size_t at) {
    // remove() shows the same marker again for each further entry of a section; this test keeps
    // its characters and words from being added twice.
    if (included_[at]) return;
    included_[at] = true;
    sums_.add(at, static_cast<std::int64_t>(pieces_[at].chars));
    words_ += pieces_[at].words;
    if (pieces_[at].has_content) with_content_.insert(at);
  }

  void exclude(std::size_t at) {
    if (!included_[at]) return;
    included_[at] = false;
    sums_.add(at, -static_cast<std::int64_t>(pieces_[at].chars));
    words_ -= pieces_[at].words;
    if (pieces_[at].has_content) with_content_.erase(at);
  }

  std::vector<PieceSize> pieces_;
  std::vector<bool> included_;
  CharSums sums_{0};
  std::set<std::size_t> with_content_;
  std::uint64_t words_ = 0;
  std::vector<std::size_t> entry_piece_;
  std::vector<std::size_t> entry_section_;
  std::vector<std::size_t> section_marker_;
  std::vector<std::size_t> remaining_;
  std::size_t end_marker_ = kNone;
  std::size_t preamble_separator_ = kNone;
  bool has_experience_entries_ = false;
  bool preamble_is_untitled_ = false;
};

// The longest leading run of lines (one at least) whose estimate fits.
std::string_view fitting_lines(std::string_view text, std::uint64_t limit) {
  std::size_t kept_end = text.find('\n');
  // A single line cannot be shortened by whole lines, so it is returned even when it exceeds the
  // limit.
  if (kept_end == std::string_view::npos) return text;
  // The estimate of a prefix only grows with it, so stop at the first that does not fit.
  PieceSize size;
  std::size_t begin = 0;
  // The comparison includes the end so that a text ending in a line feed still yields its last,
  // empty line.
  while (begin <= text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    if (begin > 0) add_to(size, "\n");
    add_to(size, text.substr(begin, end - begin));
    const std::uint64_t chars = size.chars - size.leading_space - (size.has_content ? size.trailing_space : 0);
    const std::uint64_t tokens = size.has_content ? std::max((chars + 3) / 4, (4 * size.words + 2) / 3) : 0;
    // The first line is kept whatever its size; from the second on, a line that breaks the limit
    // ends the run and kept_end stays at the line before.
    if (begin > 0 && tokens > limit) break;
    kept_end = end;
    begin = end + 1;
  }
  return text.substr(0, kept_end);
}

}  // namespace

// Markup decides first, then a final colon, then upper case. Lengths are in bytes of the trimmed
// line. "SKILLS" passes the last test, while "C++" fails it with only one letter.
bool is_section_heading(std::string_view line) {
  const std::string_view t = base::trim_unicode_space(line);
  const std::size_t n = t.size();
  if (n == 0) return false;
  if (t.starts_with("# ") || t.starts_with("## ")) return true;
  if (t.starts_with("**") && t.ends_with("**")) return true;
  if (t.ends_with(':')) {
    if (n > kLongestHeading) return false;
    // A short bullet ending in a colon is not settled here and goes on to the upper-case test.
    if (!starts_with_bullet(t)) return true;
  }
  if (n < 3 || n > kLongestHeading) return false;
  std::size_t letters = 0;
  for (std::size_t pos = 0; pos < t.size();) {
    const auto c = static_cast<UChar32>(base::next_char(t, pos));
    if (!u_isUAlphabetic(c)) continue;
    // Letters of scripts without case are alphabetic but not upper case, so they fail here as
    // well.
    if (!u_isUUppercase(c)) return false;
    ++letters;
  }
  return letters >= 3;
}

std::optional<unsigned> earliest_year(std::string_view text) {
  std::optional<unsigned> earliest;
  for (std::size_t i = 0; i < text.size();) {
    if (!is_digit(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_digit(text[end])) ++end;
    // The whole digit run is measured first, so "20195" holds no year, while "2019-2021" is two
    // runs and gives 2019.
    if (end - i == 4) {
      const unsigned year = static_cast<unsigned>((text[i] - '0') * 1000 + (text[i + 1] - '0') * 100 +
                                                  (text[i + 2] - '0') * 10 + (text[i + 3] - '0'));
      if (year >= 1970 && year <= 2099) earliest = earlier(earliest, year);
    }
    i = end;
  }
  return earliest;
}

std::vector<ResumeSection> parse_resume(std::string_view text) {
  std::vector<ResumeSection> sections;
  ResumeSection section;
  ResumeEntry entry;
  std::size_t next_index = 0;
  const auto close_entry = [&] {
    // An entry with neither header nor lines takes no index, which keeps the numbering free of
    // gaps.
    if (entry.header || !entry.lines.empty()) {
      entry.year = entry.header ? earliest_year(*entry.header) : std::nullopt;
      // The lines join with spaces, so no digit run crosses two of them.
      for (auto line : entry.lines) entry.year = earlier(entry.year, earliest_year(line));
      entry.index = next_index++;
      section.entries.push_back(std::move(entry));
    }
    // A moved-from optional still holds a value, so without this reset the next entry would start
    // with the old header.
    entry = ResumeEntry{};
  };
  const auto close_section = [&] {
    if (section.heading || !section.entries.empty()) sections.push_back(std::move(section));
    section = ResumeSection{};
  };
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    const std::string_view trimmed = base::trim_unicode_space(line);
    begin = end + 1;
    // Headings are tested before entry headers: a line wholly in "**" opens a section, while
    // "**Engineer** 2019" falls through and opens an entry.
    if (is_section_heading(line)) {
      // The entry goes first, because closing it appends it to the section that is closed next.
      close_entry();
      close_section();
      section.heading = line;
      section.is_experience = is_experience_heading(line);
    } else if (trimmed.empty()) {
      // A blank line stays with the entry being read. Right after a heading it starts an entry
      // without a header, which the next header line closes.
      entry.lines.push_back(line);
    } else if (trimmed.starts_with("### ") || trimmed.starts_with("#### ") || trimmed.starts_with("**") ||
               opens_dated_entry(trimmed)) {
      close_entry();
      entry.header = line;
    } else {
      entry.lines.push_back(line);
    }
  }
  close_entry();
  close_section();
  return sections;
}

std::vector<std::size_t> removal_order(const std::vector<ResumeSection>& sections) {
  std::vector<const ResumeEntry*> dated;
  std::vector<const ResumeEntry*> undated;
  std::vector<const ResumeEntry*> others;
  for (const auto& section : sections) {
    for (const auto& entry : section.entries) {
      // The pointers lead into `sections`, which does not change while the lists are in use.
      auto& list = !section.is_experience ? others : entry.year ? dated : undated;
      list.push_back(&entry);
    }
  }
  // Stable, so entries of the same year keep their reading order. Suppose entry 0 is experience
  // from 2018, 1 undated experience, 2 experience from 2015, and 3 and 4 belong elsewhere: the
  // order is 2, 0, 1, 4, 3.
  std::stable_sort(dated.begin(), dated.end(), [](const auto* a, const auto* b) { return *a->year < *b->year; });
  std::vector<std::size_t> order;
  for (const auto* entry : dated) order.push_back(entry->index);
  for (auto it = undated.rbegin(); it != undated.rend(); ++it) order.push_back((*it)->index);
  for (auto it = others.rbegin(); it != others.rend(); ++it) order.push_back((*it)->index);
  return order;
}

// Each experience section that lost entries gets one marker at its end, however many went. The
// final marker is only for texts that lost entries solely from other sections. Headings stay even
// when their section is empty.
std::string build_digest_text(const std::vector<ResumeSection>& sections, const std::vector<bool>& removed) {
  std::string out;
  bool any_removed = false;
  bool experience_removed = false;
  for (const auto& section : sections) {
    if (section.heading) {
      if (!out.empty()) out += '\n';
      out.append(*section.heading).append("\n");
    }
    bool section_removed = false;
    for (const auto& entry : section.entries) {
      if (removed[entry.index]) {
        section_removed = true;
        continue;
      }
      if (entry.header) out.append(*entry.header).append("\n");
      for (auto line : entry.lines) out.append(line).append("\n");
    }
    any_removed = any_removed || section_removed;
    if (section.is_experience && section_removed) {
      out += kTrimMarker;
      experience_removed = true;
    }
  }
  if (any_removed && !experience_removed) out += kTrimMarker;
  return std::string(base::trim_unicode_space(out));
}

std::string trim_digest(std::string_view text, std::uint64_t limit) {
  const auto sections = parse_resume(text);
  const auto order = removal_order(sections);
  std::vector<bool> removed(order.size(), false);
  DigestEstimate estimate(sections);
  for (std::size_t i = 0; i < order.size(); ++i) {
    estimate.remove(order[i]);
    // The first check follows the first removal, so at least one entry goes whenever there is one;
    // digest_resume calls this only for a text over the limit.
    if (estimate.tokens() > limit) continue;
    // The flags are set only now, for the first i + 1 entries of the order, so the text is built
    // once instead of after every removal.
    for (std::size_t j = 0; j <= i; ++j) removed[order[j]] = true;
    return build_digest_text(sections, removed);
  }
  // Even without entries the text is too long, or there were none to remove; headings and markers
  // are what is left to cut.
  removed.assign(order.size(), true);
  const std::string bare = build_digest_text(sections, removed);
  std::string kept(fitting_lines(bare, limit));
  // The cut may have dropped the marker, and a text without entries never had one, so it is added
  // when absent.
  if (kept.find(kTrimMarkerStart) == std::string::npos) kept += kTrimMarker;
  return std::string(base::trim_unicode_space(kept));
}

std::string digest_resume(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_space(text);
  if (trimmed.empty()) return {};
  if (estimate_tokens(trimmed) <= kDigestTokenLimit) return std::string(trimmed);
  return trim_digest(trimmed, kDigestTokenLimit);
}

}  // namespace parlune::profile
