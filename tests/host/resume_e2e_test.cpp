// Résumé import and retrieval through the real test host, as the pages' tests drive them.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "event_reader.h"
#include "host_process.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

using nlohmann::json;

json body_of(const httplib::Result& result) { return json::parse(result->body); }

TEST(TestHostResumeImport, AnswersTheDialogsAndTheDropsItIsGiven) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  test::TempDir folder;
  const auto cv = (folder.path() / "cv.md").string();
  std::ofstream(cv) << "Ana Putri\nBackend engineer\n";

  const json answers = json::array({{{"path", cv}}, {{"cancel", true}}, {{"uri", "sftp://h/cv.pdf"}}});
  EXPECT_EQ(client.Post("/test/file-dialog", answers.dump(), "application/json")->status, 204);
  for (const char* bad : {R"([{"path": "cv.md"}])", R"({"cancel": true})", R"([{"cancel": true, "uri": "x"}])"}) {
    EXPECT_EQ(client.Post("/test/file-dialog", bad, "application/json")->status, 400) << bad;
  }
  const auto imported = client.Post("/invoke/profile_import_cv", "{}", "application/json");
  ASSERT_EQ(imported->status, 200) << imported->body;
  EXPECT_EQ(body_of(imported)["text"], "Ana Putri\nBackend engineer");
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", {{"X-Parlune-Window", "overlay"}}, "{}", "application/json")->body,
            R"({"code":"Cancelled","messageId":"error.file_dialog_cancelled"})");
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", "{}", "application/json")->body,
            R"({"code":"ParseFailed","messageId":"error.invalid_file_path"})");
  const auto asked = body_of(client.Get("/test/file-dialog"));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1], json::parse(R"({"title": "Choose a CV or resume", "window": "overlay",
                                      "filter": {"name": "CV / Resume", "extensions": ["pdf", "docx", "txt", "md"]}})"));

  // A drop grants the file before the page hears of it; the page then names it once.
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  const json over{{"window", "settings"}, {"type", "over"}, {"position", {{"x", 10}, {"y", 20}}}};
  EXPECT_EQ(client.Post("/test/drag-drop", over.dump(), "application/json")->status, 204);
  EXPECT_EQ(events.next(), json::parse(R"({"event": "window:drag-drop", "target": "settings",
                                           "payload": {"type": "over", "position": {"x": 10, "y": 20}}})"));
  const json drop{{"window", "settings"}, {"type", "drop"}, {"paths", {cv}}, {"position", {{"x", 5}, {"y", 6}}}};
  EXPECT_EQ(client.Post("/test/drag-drop", drop.dump(), "application/json")->status, 204);
  EXPECT_EQ((*events.next())["payload"], json({{"type", "drop"}, {"paths", {cv}}, {"position", {{"x", 5}, {"y", 6}}}}));
  const json named{{"sourcePath", cv}};
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", named.dump(), "application/json")->status, 200);
  EXPECT_EQ(client.Post("/invoke/profile_import_cv", named.dump(), "application/json")->body,
            R"({"code":"Forbidden","messageId":"error.permission_denied"})");
  EXPECT_EQ(client.Post("/test/drag-drop", R"({"window": "settings", "type": "leave"})", "application/json")->status,
            204);
  EXPECT_EQ((*events.next())["payload"], json({{"type", "leave"}}));
  for (const char* bad : {R"({"window": "settings", "type": "hover"})", R"({"type": "drop"})",
                          R"({"window": "settings", "type": "drop", "paths": "/a"})",
                          R"({"window": "settings", "type": "over", "position": {"x": "1"}})"}) {
    EXPECT_EQ(client.Post("/test/drag-drop", bad, "application/json")->status, 400) << bad;
  }
  EXPECT_EQ(client.Post("/test/drag-drop", R"({"window": "practice", "type": "leave"})", "application/json")->status,
            404);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

TEST(TestHostRetrieval, RanksGivenOrStoredDocuments) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  const json document{{"id", "d1"},           {"profileId", "p1"}, {"title", "Billing"},
                      {"kind", "project"},    {"updatedAt", 1},
                      {"content", "We rebuilt the billing system in Go and cut invoice errors by half."}};
  const json given{{"documents", {document}}, {"query", "How did you fix billing?"}};
  const auto ranked = client.Post("/test/retrieve", given.dump(), "application/json");
  ASSERT_EQ(ranked->status, 200) << ranked->body;
  ASSERT_EQ(body_of(ranked).size(), 1u);
  EXPECT_EQ(body_of(ranked)[0]["citation"], "D1");
  EXPECT_EQ(body_of(ranked)[0]["documentId"], "d1");

  const json stored{{"profileId", "missing"}, {"documentIds", {"d1"}}, {"query", "billing"}};
  const auto refused = client.Post("/test/retrieve", stored.dump(), "application/json");
  EXPECT_EQ(refused->status, 422) << refused->body;
  EXPECT_TRUE(body_of(refused).contains("messageId")) << refused->body;
  EXPECT_EQ(client.Post("/test/retrieve", R"({"documents": [{"id": 1}], "query": "q"})", "application/json")->status,
            400);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
