/*
 * Reads JSON strictly by running nlohmann's SAX parser over an iterator that counts the bytes
 * taken. For parse_strict, Builder assembles the value and turns the first fault into a message
 * with line and column. For locate, Locator walks an accepted text again and halts the parser at
 * the wanted spot. Both handlers keep a reference to the byte count, so it must start at zero and
 * outlive them.
 */
#include "json/strict.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace parlune::json {
namespace {

using Json = nlohmann::json;
using Sax = nlohmann::json_sax<Json>;

// Feeds the text to nlohmann's parser while counting the bytes it has taken,
// which is how the handlers below learn where they are.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The count sits behind a pointer so that copies of the iterator keep adding to the same total.
  CountingIterator(const char* at, std::size_t* consumed) : at_(at), consumed_(consumed) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*consumed_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* consumed_;
};

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The lexer reads one byte past a number before the parser reports it.
std::size_t number_end(std::string_view text, std::size_t consumed) {
  // In "[12,3]" the count is 4 when 12 is reported; text[3] is the comma, so the number ends at 3.
  // A number that closes the text has no byte after it, and the count stands.
  if (consumed > 0 && consumed <= text.size() && !is_number_char(text[consumed - 1])) return consumed - 1;
  return consumed;
}

bool follows_comma(std::string_view text, std::size_t token_start) {
  while (token_start > 0) {
    const char c = text[--token_start];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    return c == ',';
  }
  return false;
}

enum class Context { top, object, array };

// Our own wording for nlohmann's syntax errors: its texts quote the input.
std::string syntax_message(const nlohmann::detail::exception& fault, Context context, std::string_view text,
                           std::size_t offset) {
  // 406 is nlohmann's id for a number too large for a double, such as 1e999.
  if (fault.id == 406) return "number out of range";
  const std::string_view what = fault.what();
  const auto says = [&](std::string_view part) { return what.find(part) != std::string_view::npos; };
  // nlohmann's texts read "<what it found>; expected <what it wanted>".
  if (says("unexpected end of input")) {
    if (context == Context::object) return "EOF while parsing an object";
    if (context == Context::array) return "EOF while parsing a list";
    return "EOF while parsing a value";
  }
  if (says("; expected end of input")) return "trailing characters";
  // The texts tested in these three lines also contain "invalid string", so they must come before
  // that general test, which would report them all as an invalid escape.
  if (says("missing closing quote")) return "EOF while parsing a string";
  if (says("control character")) return "control character (\\u0000-\\u001F) found while parsing a string";
  if (says("ill-formed UTF-8") || says("surrogate")) return "invalid unicode code point";
  if (says("invalid string")) return "invalid escape";
  if (says("invalid number")) return "invalid number";
  if (says("invalid literal")) return "expected value";
  if (says("; expected ':'")) return "expected `:`";
  if (says("; expected '}'")) return "expected `,` or `}`";
  if (says("; expected ']'")) return "expected `,` or `]`";
  // The offset lies just past the bracket. In "[1, ]" it is 5, so the scan starts before index 4,
  // skips the space and meets the comma. For an object this must precede the key test below,
  // because nlohmann's message for {"a":1,} also says that a string literal was expected.
  const bool closes =
      (context == Context::array && says("unexpected ']'")) || (context == Context::object && says("unexpected '}'"));
  if (closes && offset > 0 && follows_comma(text, offset - 1)) return "trailing comma";
  if (says("; expected string literal")) return "key must be a string";
  return "expected value";
}

// Builds the in-memory value, refusing repeated keys and deep nesting.
class Builder final : public Sax {
 public:
  Builder(std::string_view text, const std::size_t& consumed) : text_(text), consumed_(consumed) {}

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t&) override { return put(value); }
  bool string(string_t& value) override { return put(std::move(value)); }
  bool binary(binary_t&) override { return false; }  // the JSON format never yields binary
  bool start_object(std::size_t) override { return open(Json::value_t::object); }
  bool start_array(std::size_t) override { return open(Json::value_t::array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Creates the member as null and remembers its slot for the value that follows. The message
  // takes the name from the stored member, as `name` may have been moved from. {"x":1,"x":2} fails
  // at column 10, just after the second key.
  bool key(string_t& name) override {
    auto& members = open_.back()->get_ref<Json::object_t&>();
    auto [member, inserted] = members.emplace(std::move(name), nullptr);
    if (!inserted) return fail("duplicate field `" + member->first + "`", consumed_);
    member_ = &member->second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& fault) override {
    // nlohmann also counts its read of the end of input: for "[1" it reports 3, which is cut back
    // to 2.
    const std::size_t offset = std::min(position, text_.size());
    Context context = Context::top;
    if (!open_.empty()) context = open_.back()->is_object() ? Context::object : Context::array;
    return fail(syntax_message(fault, context, text_, offset), offset);
  }

  Json take_root() { return std::move(root_); }
  ReadError take_error() { return std::move(error_); }

 private:
  // Call it once per value, since in an array each call appends an element. In an object the slot
  // is the one key() prepared.
  Json* next_slot() {
    if (open_.empty()) return &root_;
    Json* container = open_.back();
    if (container->is_array()) return &container->get_ref<Json::array_t&>().emplace_back();
    return member_;
  }

  template <class Value>
  bool put(Value&& value) {
    *next_slot() = std::forward<Value>(value);
    return true;
  }

  bool open(Json::value_t type) {
    // With 128 containers open the next one is refused, so the 128th level is accepted and the
    // 129th fails.
    if (open_.size() >= kMaxDepth) return fail("recursion limit exceeded", consumed_);
    Json* slot = next_slot();
    *slot = Json(type);
    open_.push_back(slot);
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  // Returning false makes the parser stop, so the first fault is the one reported.
  bool fail(std::string message, std::size_t offset) {
    error_.message = std::move(message) + position_suffix(text_, offset);
    return false;
  }

  std::string_view text_;
  const std::size_t& consumed_;
  Json root_;
  // The open containers, outermost first. The pointers hold because an array grows only after its
  // open child has closed and been popped, and map members do not move.
  std::vector<Json*> open_;
  // Once a nested object closes, this may still point into it; key() sets it again before the next
  // member's value.
  Json* member_ = nullptr;
  ReadError error_;
};

// Walks an accepted text again and stops at the spot of one path.
class Locator final : public Sax {
 public:
  Locator(std::string_view text, const std::size_t& consumed, std::span<const PathStep> target, Spot spot)
      : text_(text), consumed_(consumed), target_(target), spot_(spot) {}

  bool null() override { return value(false, consumed_); }
  bool boolean(bool) override { return value(false, consumed_); }
  // Strings and literals end on a byte of their own, but a number ends only when the byte after it
  // is read, so the three number handlers correct the count.
  bool number_integer(number_integer_t) override { return value(false, number_end(text_, consumed_)); }
  bool number_unsigned(number_unsigned_t) override { return value(false, number_end(text_, consumed_)); }
  bool number_float(number_float_t, const string_t&) override { return value(false, number_end(text_, consumed_)); }
  bool string(string_t&) override { return value(false, consumed_); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return value(true, consumed_, true); }
  bool start_array(std::size_t) override { return value(true, consumed_, false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // The key is kept in its frame because value() needs it as the step to the value that follows.
  bool key(string_t& name) override {
    frames_.back().key = name;
    if (spot_ == Spot::key && matches(PathStep(name))) return found(consumed_);
    return true;
  }

  // Leaves the offset empty, so locate falls back to the end of the text.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::size_t> offset() const { return offset_; }

 private:
  struct Frame {
    bool object = false;
    std::size_t next_index = 0;
    std::string key;
  };

  // Finds the step to this value, the pending key or the next index, and compares before
  // descending. For the path "a", 1 in {"a":[10,20]}, the value 20 arrives with path_ holding "a"
  // and step 1, and the offset is 11. The root has no step, so an empty target matches it.
  bool value(bool container, std::size_t end, bool object = false) {
    std::optional<PathStep> step;
    if (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.object) {
        step = PathStep(frame.key);
      } else {
        step = PathStep(frame.next_index++);
      }
    }
    if (spot_ == Spot::value && matches(step)) return found(end);
    if (container) {
      // The root opens a frame but adds no step, so path_ stays one shorter than frames_ while a
      // container is open; close() relies on this.
      if (step) path_.push_back(std::move(*step));
      frames_.push_back(Frame{object, 0, {}});
    }
    return true;
  }

  bool close() {
    // Compared before anything is popped, while path_ still names the closing container.
    if (spot_ == Spot::end && matches(std::nullopt)) return found(consumed_);
    frames_.pop_back();
    if (!frames_.empty()) path_.pop_back();
    return true;
  }

  // Whether the open containers' path, followed by `step`, is the target.
  bool matches(const std::optional<PathStep>& step) const {
    // Equal lengths keep std::equal within target_, and a present step means target_ is not empty
    // when back() is called. A key "0" never equals index 0, as the variant alternatives differ.
    const std::size_t length = path_.size() + (step ? 1 : 0);
    if (length != target_.size()) return false;
    if (!std::equal(path_.begin(), path_.end(), target_.begin())) return false;
    return !step || *step == target_.back();
  }

  bool found(std::size_t offset) {
    offset_ = offset;
    return false;
  }

  std::string_view text_;
  const std::size_t& consumed_;
  std::span<const PathStep> target_;
  Spot spot_;
  std::vector<Frame> frames_;
  std::vector<PathStep> path_;
  std::optional<std::size_t> offset_;
};

template <class Handler>
bool run(std::string_view text, std::size_t& consumed, Handler& handler) {
  CountingIterator first(text.data(), &consumed);
  CountingIterator last(text.data() + text.size(), &consumed);
  // The last two arguments make the parser refuse anything but white space after the value, and
  // treat comments as errors.
  return Json::sax_parse(first, last, &handler, nlohmann::json::input_format_t::json, true, false);
}

}  // namespace

Result<nlohmann::json, ReadError> parse_strict(std::string_view text) {
  // nlohmann skips a byte-order mark; a JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF")) return unexpected(ReadError{"expected value" + position_suffix(text, 1)});
  std::size_t consumed = 0;
  Builder builder(text, consumed);
  if (!run(text, consumed, builder)) return unexpected(builder.take_error());
  return builder.take_root();
}

std::size_t locate(std::string_view text, std::span<const PathStep> path, Spot spot) {
  std::size_t consumed = 0;
  Locator locator(text, consumed, path, spot);
  // The result is ignored because a hit also ends the walk with false; only offset() tells a hit
  // from a miss.
  run(text, consumed, locator);
  return locator.offset().value_or(text.size());
}

std::string position_suffix(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const std::size_t last_break = before.rfind('\n');
  const std::size_t column = last_break == std::string_view::npos ? offset : offset - last_break - 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace parlune::json
