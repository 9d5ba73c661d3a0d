/*
 * Checks how meeting items are read out of an answer and which items count as valid.
 * parse_meeting_items finds a tagged block in the answer, reads its JSON array and turns
 * suggestions into items; suggestion_to_item, the step for a single suggestion, is also called
 * directly. validate_meeting_item is tested apart, on a complete item with one field changed at a
 * time. The builders at the top produce the JSON and the block, and kTurns is the set of turns
 * that a suggestion may cite.
 */
#include "productivity/meeting_items.h"

#include <gtest/gtest.h>

#include <string>

#include "base/uuid.h"

namespace parlune::productivity {
namespace {

// The refused cases below expect this same text whichever field caused them, so the error does not
// tell which limit was hit.
constexpr const char* kValidationText = "Isi item ringkas dengan judul, penanggung jawab dan tenggat bila diketahui.";

// Sets only some fields; kind, owner and due date keep their defaults, and the "as given" case
// shows that this passes.
MeetingItem valid_item() {
  MeetingItem item;
  item.id = "0b5b2c4e-9a1d-4c3e-8f00-1234567890ab";
  item.sessionId = "s";
  item.text = "Kirim deck";
  item.references = {1};
  return item;
}

// Pastes its arguments into the JSON unescaped, so text must hold no quotes or backslashes. refs
// is a raw JSON value, and extra has to start with its own comma.
std::string suggestion(std::string_view text, std::string_view refs = "[1]", std::string_view extra = "") {
  return R"({"kind":"action","text":")" + std::string(text) + R"(","references":)" + std::string(refs) +
         std::string(extra) + "}";
}

std::string block(const std::string& json) { return "Jawaban.\n<meeting_items>" + json + "</meeting_items>"; }

// Builds n suggestions numbered from 0. A non-empty first replaces element 0 and the count stays
// n, so array_of(31, x) is x followed by items 1 to 30.
std::string array_of(std::size_t n, const std::string& first = "") {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ",";
    out += (i == 0 && !first.empty()) ? first : suggestion("item " + std::to_string(i));
  }
  return out + "]";
}

const TurnNumbers kTurns{1, 2, 5};

TEST(ValidateMeetingItem, LimitsCountBytesOfTheUntrimmedText) {
  struct Case {
    const char* name;
    void (*change)(MeetingItem&);
    bool valid;
  };
  // The limits are inclusive. One space, 2999 letters and one space make 3001 bytes, over the 3000
  // allowed, although trimming would leave a text that fits. Blankness takes in Unicode spaces,
  // since U+3000 counts as blank.
  const Case cases[] = {
      {"as given", [](MeetingItem&) {}, true},
      {"32 hex digits", [](MeetingItem& i) { i.id = "0B5B2C4E9A1D4C3E8F001234567890AB"; }, true},
      {"urn form", [](MeetingItem& i) { i.id = "urn:uuid:0b5b2c4e-9a1d-4c3e-8f00-1234567890ab"; }, true},
      {"braced", [](MeetingItem& i) { i.id = "{0b5b2c4e-9a1d-4c3e-8f00-1234567890ab}"; }, true},
      {"id not a uuid", [](MeetingItem& i) { i.id = "item-1"; }, false},
      {"empty session", [](MeetingItem& i) { i.sessionId = ""; }, false},
      {"blank text", [](MeetingItem& i) { i.text = " \n\u3000"; }, false},
      {"text 3000 bytes", [](MeetingItem& i) { i.text = std::string(3000, 'a'); }, true},
      {"2999 bytes and two spaces", [](MeetingItem& i) { i.text = " " + std::string(2999, 'a') + " "; }, false},
      {"owner 300 bytes", [](MeetingItem& i) { i.owner = std::string(300, 'o'); }, true},
      {"owner 301 bytes", [](MeetingItem& i) { i.owner = std::string(301, 'o'); }, false},
      {"due 200 bytes", [](MeetingItem& i) { i.dueDate = std::string(200, 'd'); }, true},
      {"due 201 bytes", [](MeetingItem& i) { i.dueDate = std::string(201, 'd'); }, false},
      {"20 references", [](MeetingItem& i) { i.references.assign(20, 1); }, true},
      {"21 references", [](MeetingItem& i) { i.references.assign(21, 1); }, false},
      {"no references", [](MeetingItem& i) { i.references.clear(); }, true},
  };
  for (const auto& c : cases) {
    auto item = valid_item();
    c.change(item);
    const auto error = validate_meeting_item(item);
    EXPECT_EQ(!error, c.valid) << c.name;
    if (error) {
      EXPECT_EQ(error->kind, lib::ErrorKind::Validation) << c.name;
      EXPECT_EQ(error->message_id, "error.internal") << c.name;
      EXPECT_EQ(error->details, kValidationText) << c.name;
    }
  }
}

TEST(ParseMeetingItems, BlocksThatYieldNothing) {
  const std::string good = suggestion("Kirim deck");
  // Malformed input voids the whole block: a good suggestion beside one without text yields
  // nothing either. 4294967296 is 2^32, one more than a std::uint32_t can hold, and the last case
  // nests 129 arrays.
  const std::string cases[] = {
      "no block at all",
      "<meeting_items>[" + good + "]",                  // never closed
      "</meeting_items>[" + good + "]<meeting_items>",  // closing tag only before
      block("[]"),
      block("[" + good + "," + R"({"kind":"action","references":[1]})" + "]"),  // one without text
      block("[" + good + "] trailing"),
      block(good),  // not an array
      block("[" + suggestion("x", "[1]", R"(,"owner":null)") + "]"),
      block("[" + suggestion("x", "[-1]") + "]"),
      block("[" + suggestion("x", "[1.5]") + "]"),
      block("[" + suggestion("x", "[4294967296]") + "]"),
      block(R"([{"kind":"Action","text":"x","references":[1]}])"),
      block(std::string(129, '[') + std::string(129, ']')),
  };
  for (const auto& answer : cases) EXPECT_TRUE(parse_meeting_items(answer, "s", kTurns).empty()) << answer;
}

TEST(ParseMeetingItems, BuildsUnreviewedItemsInOrder) {
  // Five suggestions go in and two come out: an unknown turn, no references or a blank text drops
  // only that suggestion, unlike the malformed ones above. The extra key priority is ignored, and
  // the second block is not read.
  const auto answer =
      block("  [" + suggestion("Kirim deck", "[1,2]", R"(,"priority":"high")") + "," +
            R"({"kind":"decision","text":" Pakai Postgres ","owner":"Rina","dueDate":"Jumat","references":[5]})" + "," +
            suggestion("cites unknown", "[9]") + "," + suggestion("cites nothing", "[]") + "," +
            R"({"kind":"question","text":"   ","references":[1]})" + "]\n") +
      "\n<meeting_items>[" + suggestion("second block") + "]</meeting_items>";
  const auto items = parse_meeting_items(answer, "sess-1", kTurns);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Kirim deck");
  EXPECT_EQ(items[0].owner, "");
  EXPECT_EQ(items[0].dueDate, "");
  EXPECT_EQ(items[0].references, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(items[1].kind, MeetingItemKind::decision);
  EXPECT_EQ(items[1].text, " Pakai Postgres ");  // trimmed only when the user saves
  EXPECT_EQ(items[1].owner, "Rina");
  EXPECT_EQ(items[1].dueDate, "Jumat");
  for (const auto& item : items) {
    EXPECT_EQ(item.sessionId, "sess-1");
    EXPECT_FALSE(item.done);
    EXPECT_FALSE(item.reviewed);
    EXPECT_GT(item.updatedAt, 0);
    EXPECT_TRUE(base::is_uuid_text(item.id));
    EXPECT_EQ(item.id.size(), 36u);
    // In the 36-character form, index 14 comes after 8 digits, a hyphen, 4 digits and a hyphen,
    // and holds the UUID version.
    EXPECT_EQ(item.id[14], '4');
  }
  EXPECT_NE(items[0].id, items[1].id);
}

TEST(ParseMeetingItems, ReadsAtMostThirtySuggestions) {
  EXPECT_EQ(parse_meeting_items(block(array_of(31)), "s", kTurns).size(), 30u);
  // A dropped first suggestion is not replaced by the 31st.
  EXPECT_EQ(parse_meeting_items(block(array_of(31, suggestion("none", "[]"))), "s", kTurns).size(), 29u);
}

TEST(ParseMeetingItems, BlockOfExactly24000BytesIsRead) {
  const std::string one = "[" + suggestion("pad") + "]";
  // size counts the bytes between the tags. It must be at least one.size(), or the unsigned
  // subtraction wraps.
  const auto padded = [&](std::size_t size) { return one + std::string(size - one.size(), ' '); };
  EXPECT_EQ(parse_meeting_items(block(padded(24000)), "s", kTurns).size(), 1u);
  EXPECT_TRUE(parse_meeting_items(block(padded(24001)), "s", kTurns).empty());
}

TEST(SuggestionToItem, TextOverTheLimitIsDroppedSilently) {
  const Suggestion long_text{MeetingItemKind::action, std::string(3001, 'a'), "", "", {1}};
  EXPECT_FALSE(suggestion_to_item(long_text, "s", kTurns));
  // An empty session id is refused even though the suggestion itself would pass.
  EXPECT_FALSE(suggestion_to_item({MeetingItemKind::action, "ok", "", "", {1}}, "", kTurns));
  EXPECT_TRUE(suggestion_to_item({MeetingItemKind::action, "ok", "", "", {1, 5}}, "s", kTurns));
}

}  // namespace
}  // namespace parlune::productivity
