/*
 * Checks the commands that save, list and delete a profile's reference documents, and the
 * retrieval of passages from selected ones. The commands run through a SettingsApp seeded with the
 * profiles p and q, and whole answers are compared, message text included. A change can be refused
 * by the field rules, by storage, by a session that is running or finalizing, or by a selection
 * that still uses the document. Counting knowledge-changed events shows which calls were accepted.
 */
#include "knowledge/knowledge_commands.h"

#include <gtest/gtest.h>

#include "knowledge/selected_passages.h"
#include "support/db_seed.h"
#include "support/settings_app.h"

namespace parlune::knowledge {
namespace {

using platform::CommandAnswer;

const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};
constexpr const char* kId = "8d5e1f3a-2b4c-4d6e-8f00-112233445566";

// Answers are compared as text, so the member order matters: a plain json object would sort
// "details" before "messageId".
CommandAnswer failure(const char* code, const char* message_id, const std::string& details) {
  return {CommandAnswer::Kind::Failure,
          nlohmann::ordered_json{{"code", code}, {"messageId", message_id}, {"details", details}}.dump()};
}
CommandAnswer refused(const std::string& details) { return failure("Validation", "error.internal", details); }

// By default a document that passes the field rules; each test overrides only what it is about.
// The updatedAt of 5 is there to be replaced on saving.
nlohmann::json document_json(const std::string& id = kId, const std::string& profile = "p",
                             const std::string& title = "Refund policy",
                             const std::string& content = "Refunds in 14 days.") {
  return {{"id", id},      {"profileId", profile}, {"title", title},
          {"kind", "sop"}, {"content", content},   {"updatedAt", 5}};
}

// Gives twice as many bytes as characters, which tells a byte limit from a character limit.
std::string two_byte_chars(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "é";
  return text;
}

class KnowledgeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(app.db, "p");
    test::seed_profile(app.db, "q");
  }
  CommandAnswer save(const nlohmann::json& document) { return app.call("knowledge_save", {{"document", document}}); }
  nlohmann::json list(const std::string& profile) {
    return nlohmann::json::parse(app.call("knowledge_list", {{"profileId", profile}}).body);
  }
  test::SettingsApp app;
};

TEST_F(KnowledgeCommands, FieldRulesShareOneMessageAndByteLimitsCountTheTextAsSent) {
  const std::string invalid = "Pilih profil, isi judul dan teks referensi maksimal 24.000 byte.";
  // The limits are 240 bytes for the title and 24,000 for the content. 12,000 two-byte letters
  // fill the content exactly, while 24,000 of them are 48,000 bytes and too many. Titles and
  // contents of nothing but white space, U+3000 included, count as missing.
  const struct {
    nlohmann::json document;
    bool accepted;
  } cases[] = {
      {document_json(kId, "p", std::string(240, 't')), true},
      {document_json(kId, "p", std::string(241, 't')), false},
      {document_json(kId, "p", " " + std::string(239, 't') + " "), false},  // trimmed later, counted as sent
      {document_json(kId, "p", "T", std::string(24000, 'c')), true},
      {document_json(kId, "p", "T", std::string(24001, 'c')), false},
      {document_json(kId, "p", "T", two_byte_chars(12000)), true},
      {document_json(kId, "p", "T", two_byte_chars(24000)), false},
      {document_json("not-a-uuid"), false},
      {document_json(kId, ""), false},
      {document_json(kId, "__general__"), false},
      {document_json(kId, "p", " \u3000\n"), false},
      {document_json(kId, "p", "T", "\t \n"), false},
  };
  for (const auto& c : cases) {
    // The contents run to tens of thousands of bytes, so a failure prints only the first 120 of
    // the document.
    EXPECT_EQ(save(c.document), c.accepted ? kNull : refused(invalid)) << c.document.dump().substr(0, 120);
  }
  // One event for each accepted row and none for a refused one.
  EXPECT_EQ(app.events("knowledge-changed").size(), 3u);
}

TEST_F(KnowledgeCommands, SaveTrimsTheTitleStampsTheTimeAndListsNewestFirst) {
  ASSERT_EQ(save(document_json(kId, "p", "  Refund policy \n")), kNull);
  ASSERT_EQ(save(document_json("00000000-0000-4000-8000-000000000001", "p", "Older")), kNull);
  // The kind is stored as JSON text, so its quotes are part of the column's value.
  EXPECT_EQ(app.db.scalar("SELECT COUNT(*) FROM knowledge_documents WHERE kind = '\"sop\"'"), 2);

  const auto listed = list("p");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["title"], "Older");  // saved last
  EXPECT_EQ(listed[1]["title"], "Refund policy");
  // The time sent with the document was 5; a larger one shows that saving puts its own in place.
  EXPECT_GT(listed[1]["updatedAt"].get<std::int64_t>(), 5);
  // A profile that does not exist gives an empty list, not an error.
  EXPECT_EQ(list("unknown"), nlohmann::json::array());
}

TEST_F(KnowledgeCommands, StorageRefusalsKeepTheirTexts) {
  EXPECT_EQ(save(document_json(kId, "missing")), refused("Simpan profil terlebih dahulu."));
  ASSERT_EQ(save(document_json(kId, "p")), kNull);
  // The id already belongs to a document of p. Saving it under q must neither move nor change that
  // document, which the two lists below confirm.
  EXPECT_EQ(save(document_json(kId, "q", "Taken over")),
            failure("NotFound", "error.not_found", "Referensi milik profil lain."));
  EXPECT_EQ(list("p")[0]["title"], "Refund policy");
  EXPECT_EQ(list("q"), nlohmann::json::array());

  // The document saved above is the first, so 1 to 99 fill the profile up to its limit of 100.
  for (int i = 1; i < 100; ++i) {
    // A UUID has 36 characters and needs one more byte for the terminator. The zero-padded number
    // fills the last group of twelve digits.
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    ASSERT_EQ(save(document_json(id, "p")), kNull) << i;
  }
  EXPECT_EQ(save(document_json("00000000-0000-4000-8000-999999999999", "p")),
            failure("NotFound", "error.not_found", "Batas 100 referensi per profil tercapai."));
  // The limit holds for new documents only; one that exists can still be updated when the profile
  // is full.
  EXPECT_EQ(save(document_json(kId, "p", "Updated at the limit")), kNull);
  // The first save, the 99 of the loop and the update make 101.
  EXPECT_EQ(app.events("knowledge-changed").size(), 101u);

  // An unknown kind fails when the argument is read.
  auto policy = document_json();
  policy["kind"] = "policy";
  // So the answer is a Rejection, unlike the Failure with code and details that the other refusals
  // give.
  EXPECT_EQ(save(policy).kind, CommandAnswer::Kind::Rejection);
}

TEST_F(KnowledgeCommands, ChangesWaitForTheSessionAndItsFinalizing) {
  ASSERT_EQ(save(document_json()), kNull);
  {
    auto receiver = app.start_session();
    EXPECT_EQ(save(document_json()), refused("Akhiri sesi sebelum mengubah referensi."));
    EXPECT_EQ(app.call("knowledge_delete", {{"id", kId}, {"profileId", "p"}}),
              refused("Akhiri sesi sebelum menghapus referensi."));
  }
  // With the sender cleared, the finalizing flag set next is all that can refuse the calls, so the
  // two conditions are tested apart.
  app.sessions->command_sender.lock()->reset();
  app.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(save(document_json()), refused("Akhiri sesi sebelum mengubah referensi."));
  EXPECT_EQ(app.call("knowledge_delete", {{"id", kId}, {"profileId", "p"}}),
            refused("Akhiri sesi sebelum menghapus referensi."));
  app.sessions->status->lock()->metrics.finalizing = false;
  // Only the save before the session was accepted, and its document is still there.
  EXPECT_EQ(app.events("knowledge-changed").size(), 1u);
  EXPECT_EQ(list("p").size(), 1u);
}

TEST_F(KnowledgeCommands, DeletingASelectedReferenceNeedsItUnselectedFirst) {
  ASSERT_EQ(save(document_json()), kNull);
  // The selection is written straight into the settings table, so the delete has to look it up
  // there when it is called.
  app.db.exec(
      std::string(
          R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"profileId":"p","knowledgeIds":[")") +
      kId + R"("]}'))");
  EXPECT_EQ(app.call("knowledge_delete", {{"id", kId}, {"profileId", "p"}}),
            refused("Lepaskan referensi dari sesi sebelum menghapusnya."));
  // Under another profile the selection does not apply; nothing matches there either.
  EXPECT_EQ(app.call("knowledge_delete", {{"id", kId}, {"profileId", "q"}}), kNull);
  // A null answer does not prove that something was deleted: the document of p is still listed.
  EXPECT_EQ(list("p").size(), 1u);

  app.db.exec(R"(UPDATE settings SET value = '{"profileId":"p","knowledgeIds":[]}')");
  EXPECT_EQ(app.call("knowledge_delete", {{"id", kId}, {"profileId", "p"}}), kNull);
  EXPECT_EQ(list("p"), nlohmann::json::array());
  // The save, the delete that matched nothing and the last delete each announce a change; the
  // refused delete does not.
  EXPECT_EQ(app.events("knowledge-changed").size(), 3u);
}

TEST_F(KnowledgeCommands, SelectedPassagesAreCheckedBeforeAnythingIsRanked) {
  ASSERT_EQ(save(document_json(kId, "p", "Refund policy", "Refunds are paid within 14 days.")), kNull);
  ASSERT_EQ(save(document_json("00000000-0000-4000-8000-000000000002", "q", "Other", "refund")), kNull);
  const auto& db = app.db.repo();
  const auto retrieve = [&](std::optional<std::string> profile, std::vector<std::string> ids) {
    return retrieve_selected_passages(db, profile, ids, "How fast is a refund?");
  };
  const auto error = [](const std::string& details) {
    return Result<std::vector<RetrievedPassage>, lib::AppError>(
        unexpected(lib::detailed_error(lib::ErrorKind::Validation, "error.internal", details)));
  };
  const std::string many = "Pilih maksimal tiga referensi yang berbeda.";
  // With no ids there is nothing to look up, so a missing profile is no error here.
  EXPECT_EQ(retrieve(std::nullopt, {}), std::vector<RetrievedPassage>{});
  EXPECT_EQ(retrieve("p", {kId, kId}), error(many));
  // None of these four ids exists, yet the answer is about their number, so the count is checked
  // before the lookup.
  EXPECT_EQ(retrieve("p", {"a", "b", "c", "d"}), error(many));
  EXPECT_EQ(retrieve(std::nullopt, {kId}), error("Pilih profil sebelum memakai referensi."));
  const std::string missing = "Referensi tidak ditemukan pada profil ini. Pilih ulang referensi.";
  // This document exists but belongs to q, and it gets the same answer as an id that was never
  // saved.
  EXPECT_EQ(retrieve("p", {"00000000-0000-4000-8000-000000000002"}), error(missing));
  // One missing id fails the whole request; the passages of the valid one are not returned on
  // their own.
  EXPECT_EQ(retrieve("p", {kId, "gone"}), error(missing));

  const auto found = retrieve("p", {kId});
  ASSERT_TRUE(found);
  // The short document comes back whole as a single passage under the label D1.
  EXPECT_EQ(*found,
            (std::vector<RetrievedPassage>{{"D1", kId, "Refund policy", "Refunds are paid within 14 days.", 1}}));
}

}  // namespace
}  // namespace parlune::knowledge
