/*
 * Tests check_includes from the outside, by comparing the printed form of its offences or its
 * error text. One test runs a rules file taken from the source tree over a fixture tree prepared
 * to break it; the others write tiny trees and rules files into a temporary directory. Offences
 * are compared as complete lists in order, so an extra or a missing one fails as well.
 */
#include "layering/include_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace parlune::layering {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Turns offences into the lines the tool prints, so the wording of the messages is tested along
// with the findings.
std::vector<std::string> described(const CheckResult& result) {
  std::vector<std::string> lines;
  for (const auto& offence : result.offences) lines.push_back(describe(offence));
  return lines;
}

// The real rules without the tree's own exceptions.
fs::path rules_without_exceptions(const fs::path& dir) {
  // The fixture tree does not hold the includes the real exceptions name, so each of them would be
  // reported as no longer needed.
  std::ifstream in(fs::path(PARLUNE_SOURCE_DIR) / "src/LAYERS");
  std::ofstream out(dir / "LAYERS");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("except ")) out << line << "\n";
  }
  // The path is built first, then out is closed as the function ends, so the copy is complete on
  // disk before check_includes opens it.
  return dir / "LAYERS";
}

// The fixture tree breaks each rule of the real rules file once (and keeps
// one allowed include beside each broken one): each tier's reach, a command
// file below its folder's top, a folder circle inside an acyclic tier, a
// folder no tier lists, and the POSIX and desktop headers.
TEST(IncludeRulesTest, FixtureTreeBreaksEachRuleOnce) {
  test::TempDir dir;
  const auto result = check_includes(PARLUNE_LAYERING_FIXTURE, rules_without_exceptions(dir.path()));
  // A fault in the rules returns before any source is read. Stopping here shows that fault instead
  // of a long mismatch against an empty list.
  ASSERT_EQ(result.error, "");
  // The order is by file path and then by line. The circle comes last, although it lies in
  // ai/logic.h, because circles are worked out after all files are read.
  EXPECT_THAT(
      described(result),
      ElementsAre(
          R"(account/session.h:3: includes "practice/drill.h": account may include base json rt records net platform db record_headers leaf_errors lib services)",
          R"(ai/logic.h:2: includes "lifecycle/setup.h": services may include base json rt records net platform db record_headers leaf_errors lib)",
          R"(ai/logic.h:3: includes "profile/profile_commands.h": services may include base json rt records net platform db record_headers leaf_errors lib)",
          R"(ai/thing_record.h:3: includes "ai/logic.h": record_headers may include base json records platform)",
          R"(base/reaches_up.h:2: includes "json/value.h": base may include nothing)",
          R"(db/store.h:3: includes "ai/logic.h": db may include base rt json records record_headers)",
          R"(json/value.h:3: includes "rt/pool.h": json may include base)",
          R"(lib/frame.h:2: includes "lifecycle/setup.h": lib may include base json rt records net platform db record_headers leaf_errors)",
          R"(net/http.h:3: includes "json/value.h": net may include base rt)",
          R"(net/http.h:4: includes <unistd.h>: only base and platform and platform_linux include unistd.h)",
          R"(platform/linux/window_parts.h:2: includes "ai/logic.h": platform_linux may include base rt json platform)",
          R"(platform/window.h:2: includes <gtk/gtk.h>: only platform_linux includes gtk/)",
          R"(platform/window.h:3: includes "lib/frame.h": platform may include base rt json)",
          R"(profile/profile_commands.h:3: includes "ai/ai_commands.h": a *_commands.h belongs to its own folder)",
          R"(records/record.h:3: includes "net/http.h": records may include base json)",
          R"(rt/pool.h:3: includes "records/record.h": rt may include base)",
          R"(scratch/new_thing.h:2: includes "base/ground.h": unlisted may include nothing)",
          R"(ai/logic.h:4: includes "profile/facts.h": services is acyclic, but ai/ profile/ include each other)"));
}

TEST(IncludeRulesTest, ExceptionLetsOneIncludeStandAndMustStayNeeded) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "base");
  // The temporary stream closes at the end of the statement, so the file is written before the
  // check runs. b.h and c.h must exist too, since a quoted include that leads to no file is
  // ignored.
  std::ofstream(dir.path() / "base/a.h") << "#include \"json/b.h\"\n#include \"json/c.h\"\n";
  fs::create_directories(dir.path() / "json");
  std::ofstream(dir.path() / "json/b.h") << "";
  std::ofstream(dir.path() / "json/c.h") << "";
  // The file can lie in the tree it describes, because only .h and .cpp files are scanned. The
  // text after # also shows that a rule may carry a comment.
  std::ofstream(dir.path() / "RULES") << "layer base base/\nlayer json json/\nmay base nothing\n"
                                         "except base/a.h json/b.h   # until b moves\n"
                                         "except base/a.h json/gone.h\n";
  EXPECT_THAT(described(check_includes(dir.path(), dir.path() / "RULES")),
              ElementsAre(R"(base/a.h:2: includes "json/c.h": base may include nothing)",
                          R"(base/a.h:0: includes json/gone.h: no longer needs its exception)"));
}

TEST(IncludeRulesTest, RulesFileFaultsAreReportedNotSkipped) {
  struct Case {
    std::string rules;
    std::string error;
  };
  // Most faults name the line they stand on. The unknown name after "but" has none, because those
  // names are checked once the whole file is read. In the last case base has no "may" line, so
  // "above base" has no list to build on.
  const std::vector<Case> cases = {
      {"layer base base/\nmay bsae nothing\n", "RULES:2: unknown layer \"bsae\""},
      {"layer base base/\nmay base json\n", "RULES:2: unknown layer \"json\""},
      {"layer base base/\nmay base anything but\n", "RULES:2: not a rule: may base anything but"},
      {"layer base base/\nmay base anything but top\n", "RULES: unknown layer \"top\""},
      {"layer base\n", "RULES:1: not a rule: layer base"},
      {"layer base base/\nacyclic bsae\n", "RULES:2: unknown layer \"bsae\""},
      {"layer base base/\nacyclic base base\n", "RULES:2: not a rule: acyclic base base"},
      {"lyer base base/\n", "RULES:1: not a rule: lyer base base/"},
      {"layer base base/\nlayer json json/\nmay json above\n", "RULES:3: not a rule: may json above"},
      {"layer base base/\nlayer json json/\nmay json above base\n",
       "RULES:3: \"base\" has no list of what it may include yet"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    // Each case replaces the rules of the one before. No source files are needed, since a fault
    // ends the check before the tree is walked.
    std::ofstream(dir.path() / "RULES", std::ios::trunc) << c.rules;
    EXPECT_EQ(check_includes(dir.path(), dir.path() / "RULES").error, c.error) << c.rules;
  }
  // The message holds the full path, which depends on the temporary directory, so just its fixed
  // part is compared.
  EXPECT_THAT(check_includes(dir.path(), dir.path() / "missing").error, HasSubstr("cannot read"));
}

}  // namespace
}  // namespace parlune::layering
