/*
 * Walks UTF-8 with one shared Cursor to trim, collapse, count and cut; only lower-casing goes
 * through ICU's UTF-16 string instead. The views returned by trimming and cutting point into the
 * caller's text and last no longer than it does.
 */
#include "lib/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

namespace parlune::lib {

namespace {

// Walks the text one character at a time; a malformed byte sequence counts as
// one character that is not white space.
struct Cursor {
  std::string_view text;
  std::int32_t offset = 0;

  bool done() const { return offset >= static_cast<std::int32_t>(text.size()); }
  UChar32 next() {
    UChar32 c;
    // Moves offset past the character and sets c negative for a malformed sequence. Offsets are
    // 32-bit, so the text must stay below 2 GiB.
    U8_NEXT(text.data(), offset, static_cast<std::int32_t>(text.size()), c);
    return c;
  }
};

bool is_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // text.size() stands for "nothing found yet", as no character can start there. For " a b " begin
  // becomes 1 and end finally 4, giving "a b".
  std::size_t begin = text.size();
  std::size_t end = 0;
  Cursor cursor{text};
  while (!cursor.done()) {
    const auto at = static_cast<std::size_t>(cursor.offset);
    if (!is_space(cursor.next())) {
      if (begin == text.size()) begin = at;
      end = static_cast<std::size_t>(cursor.offset);
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  Cursor cursor{text};
  while (!cursor.done()) {
    const auto at = static_cast<std::size_t>(cursor.offset);
    if (is_space(cursor.next())) {
      // A space is owed only once something has been written, which drops leading white space; a
      // trailing run is never paid out.
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.append(text.substr(at, static_cast<std::size_t>(cursor.offset) - at));
  }
  return out;
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::string to_lower_full(std::string_view text) {
  // Malformed bytes become U+FFFD here, so they do not come back unchanged.
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps the result independent of the user's system, such as Turkish rules for
  // "I".
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (Cursor cursor{text}; !cursor.done(); cursor.next()) ++count;
  return count;
}

std::size_t count_utf16_units(std::string_view text) {
  std::size_t count = 0;
  // A malformed sequence is negative and so counts as one unit.
  for (Cursor cursor{text}; !cursor.done();) count += cursor.next() > 0xFFFF ? 2 : 1;
  return count;
}

std::string_view take_characters(std::string_view text, std::size_t limit) {
  Cursor cursor{text};
  for (std::size_t taken = 0; taken < limit && !cursor.done(); ++taken) cursor.next();
  // offset stands just behind the last character taken, so none is split: two characters of "é€x"
  // are 2 + 3 = 5 bytes.
  return text.substr(0, static_cast<std::size_t>(cursor.offset));
}

}  // namespace parlune::lib
