// Deleted user text must be gone from every file of the data folder, the
// write-ahead log included, as soon as the delete returns.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "db/knowledge.h"
#include "db/productivity/presets.h"
#include "db/profiles.h"
#include "db/retention.h"
#include "db/sessions.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

// The marker goes unescaped into SQL literals and JSON text, so it must hold no quotes or
// backslashes.
constexpr const char* kMarker = "deleted-marker-5f0c9e";

// The files of the folder that hold the marker.
std::vector<std::string> files_holding_marker(const std::filesystem::path& folder) {
  std::vector<std::string> holding;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    // The raw bytes are searched rather than queried, so text left behind in freed pages or old
    // log frames is found too.
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    if (bytes.find(kMarker) != std::string::npos) holding.push_back(entry.path().filename().string());
  }
  return holding;
}

// Each case gets a fresh database holding only profile "p", then creates its content, proves the
// marker is on disk, deletes the content and scans again. The database stays open during the
// second scan, so closing it can't be what removes the text from the log.
TEST(DeletedContent, IsInNoFileOfTheDataFolderAfterTheDelete) {
  const std::string marker = kMarker;
  const struct {
    const char* what;
    // Returns void because ASSERT_TRUE can only be used in such a function. A failed assertion
    // leaves just the lambda; the loop then goes on to its own check that the marker is present.
    std::function<void(test::TempDatabase&)> create;
    std::function<bool(test::TempDatabase&)> remove;
  } cases[] = {
      {"session",
       [&](test::TempDatabase& db) {
         // The session belongs to profile "p", which the loop seeds before it calls create.
         test::seed_session(db, "s", "p", 1);
         test::seed_message(db, "s", 0, "interviewer", marker);
       },
       [](test::TempDatabase& db) { return delete_session(db.repo(), "s").has_value(); }},
      {"profile",
       [&](test::TempDatabase& db) { db.exec("UPDATE profiles SET notes = '" + marker + "' WHERE id = 'p'"); },
       [](test::TempDatabase& db) { return delete_profile(db.repo(), "p").has_value(); }},
      {"document",
       [&](test::TempDatabase& db) {
         ASSERT_TRUE(save_knowledge(db.repo(), {"d", "p", "Title", knowledge::KnowledgeKind::project, marker, 1}));
       },
       [](test::TempDatabase& db) { return delete_knowledge(db.repo(), "d", "p").has_value(); }},
      {"preset",
       [&](test::TempDatabase& db) { ASSERT_TRUE(save_preset(db.repo(), "x", "p", "{\"name\":\"" + marker + "\"}")); },
       [](test::TempDatabase& db) { return delete_preset(db.repo(), "x").has_value(); }},
      {"wipe",
       [&](test::TempDatabase& db) {
         test::seed_session(db, "s", "p", 1);
         test::seed_message(db, "s", 0, "interviewer", marker);
       },
       [](test::TempDatabase& db) { return wipe_all_data(db.repo()).has_value(); }},
  };
  for (const auto& c : cases) {
    test::TempDatabase db;
    test::seed_profile(db, "p");
    c.create(db);
    const auto folder = db.path().parent_path();
    ASSERT_FALSE(files_holding_marker(folder).empty()) << c.what;  // the fixture shows the marker at all
    ASSERT_TRUE(c.remove(db)) << c.what;
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // names of the files that still hold the marker.
    EXPECT_EQ(files_holding_marker(folder), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
}  // namespace parlune::db
