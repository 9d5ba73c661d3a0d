/*
 * Guards the fixed table of command names: its size, the uniqueness of its names, the few commands
 * answered at once, the lookup by name and the declared argument keys. The lookup must return the
 * row inside the table itself, since command_index turns such a row back into its position.
 */
#include "lib/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace parlune::lib {
namespace {

TEST(CommandTable, HoldsThe147NamesOnceWithSixAnsweredAtOnce) {
  const auto table = command_table();
  ASSERT_EQ(table.size(), 147u);
  std::set<std::string_view> names;
  std::set<std::string_view> at_once;
  for (const auto& row : table) {
    // The insert reports false for a name already in the set, which exposes a duplicate row by
    // name.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    if (row.sort == CommandSort::AtOnce) at_once.insert(row.name);
  }
  EXPECT_EQ(at_once,
            (std::set<std::string_view>{"practice_finish", "practice_cancel", "teleprompter_voice_stop",
                                        "job_analysis_cancel", "resolve_close_request", "set_unsaved_changes"}));
}

TEST(CommandTable, EveryRowIsFoundByItsOwnName) {
  for (const auto& row : command_table()) {
    // Compares addresses, not contents, so a lookup that returned an equal row from elsewhere
    // would fail.
    EXPECT_EQ(find_command(row.name), &row) << row.name;
    EXPECT_EQ(&command_table()[command_index(row)], &row);
  }
}

TEST(CommandTable, MatchesWholeNamesExactly) {
  EXPECT_NE(find_command("app_exit"), nullptr);
  EXPECT_NE(find_command("cancel_local_model_download"), nullptr);
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL of the last name, making it 14 characters long against the
  // 13 of start_session; a plain C string would stop at the NUL and match.
  for (const std::string& name :
       {"app_exi"s, "cancel_local_model_download_"s, "Start_session"s, "start_session "s, " start_session"s,
        "start_sessio"s, "START_SESSION"s, "start-session"s, ""s, "start_session\0"s}) {
    EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
  }
}

TEST(CommandTable, ArgumentKeysKeepDeclarationOrderAndKind) {
  // The vectors are compared in order, so a row that lists the same keys in another sequence
  // fails, as does one whose key has a different kind.
  EXPECT_EQ(argument_keys(*find_command("practice_record")),
            (std::vector<ArgumentKey>{{"language", KeyKind::Required}, {"meter", KeyKind::Channel}}));
  EXPECT_EQ(argument_keys(*find_command("practice_bank")), (std::vector<ArgumentKey>{{"profileId", KeyKind::Optional},
                                                                                     {"language", KeyKind::Required},
                                                                                     {"add", KeyKind::Optional},
                                                                                     {"remove", KeyKind::Optional}}));
  EXPECT_TRUE(argument_keys(*find_command("secret_status")).empty());
}

}  // namespace
}  // namespace parlune::lib
