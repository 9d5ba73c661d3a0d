/*
 * Checks that new identifiers have the version 4 text form and differ, and that the accepted
 * spellings of one UUID parse to the same sixteen bytes.
 */
#include "base/uuid.h"

#include <regex>

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

TEST(Uuid, IsARandomVersionFourIdInLowercaseHyphenatedForm) {
  // The third group opens with the version digit; the fourth opens with 8, 9, a or b, as its top
  // two bits are the variant, 10.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string first = new_uuid_v4();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_NE(first, new_uuid_v4());
}

TEST(Uuid, EveryTextFormOfOneUuidHasOneValue) {
  const auto value = parse_uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)[0], 0x0f);
  EXPECT_EQ((*value)[15], 0x0e);
  for (const char* form : {"0F8FAD5BD9CB469FA16570867728950E", "{0f8fad5b-d9cb-469f-a165-70867728950E}",
                           "URN:uuid:0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    EXPECT_EQ(parse_uuid(form), value) << form;
    EXPECT_TRUE(is_uuid_text(form)) << form;
  }
  // Among these are a missing digit, a g, an unclosed brace, an underscore for a hyphen, the URN
  // prefix without hyphens and a leading space.
  for (const char* text : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb469fa16570867728950g",
                           "{0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165_70867728950e",
                           "urn:uuid:0f8fad5bd9cb469fa16570867728950e", " 0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    EXPECT_FALSE(parse_uuid(text)) << text;
  }
  EXPECT_TRUE(parse_uuid(new_uuid_v4()));
}

}  // namespace
}  // namespace parlune::base
