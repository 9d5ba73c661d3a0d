/*
 * Stores each candidate profile as one row: saving is an upsert, and the reads rebuild the struct
 * from column positions. The updated_at column doubles as the revision that accepting a profile
 * review compares against, so the upsert never lets it stand still. Deleting relies on the foreign
 * keys to remove dependent rows and then clears the log.
 */
#include "db/profiles.h"

#include "db/deleted_content.h"

namespace parlune::db {

namespace {

// Updates in place because INSERT OR REPLACE would delete the old row first and so cascade into
// the profile's sessions and documents. With a stored updated_at of 100, sending 90 or 100 gives
// 101, and sending 250 gives 250.
constexpr std::string_view kUpsertProfile =
    "INSERT INTO profiles (id, name, job_title, resume_content, resume_digest, job_description, notes, "
    "custom_instructions, notes_language, answer_language, coding_language, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) "
    "ON CONFLICT(id) DO UPDATE SET name = excluded.name, job_title = excluded.job_title, "
    "resume_content = excluded.resume_content, resume_digest = excluded.resume_digest, "
    "job_description = excluded.job_description, notes = excluded.notes, "
    "custom_instructions = excluded.custom_instructions, notes_language = excluded.notes_language, "
    "answer_language = excluded.answer_language, coding_language = excluded.coding_language, "
    "updated_at = MAX(excluded.updated_at, profiles.updated_at + 1)";
constexpr std::string_view kSelectProfile =
    "SELECT id, name, job_title, resume_content, resume_digest, job_description, notes, custom_instructions, "
    "notes_language, answer_language, coding_language, created_at, updated_at FROM profiles WHERE id = ?1";
constexpr std::string_view kListProfiles =
    "SELECT id, name, job_title, resume_content, resume_digest, job_description, notes, custom_instructions, "
    "notes_language, answer_language, coding_language, created_at, updated_at FROM profiles "
    "ORDER BY updated_at DESC";
constexpr std::string_view kDeleteProfile = "DELETE FROM profiles WHERE id = ?1";

// Values are matched by position alone: both SELECT lists and the member order of profile::Profile
// must agree, since two swapped text columns would still compile.
profile::Profile read_profile(Row& row) {
  return profile::Profile{row.text(0), row.text(1), row.text(2), row.text(3),  row.text(4),   row.text(5),  row.text(6),
                          row.text(7), row.text(8), row.text(9), row.text(10), row.int64(11), row.int64(12)};
}

}  // namespace

Result<void, DbError> save_profile(const DbRepo& db, profile::Profile profile) {
  return db.run([p = std::move(profile)](Connection& c) -> Result<void, DbError> {
    return c
        .execute(kUpsertProfile, p.id, p.name, p.jobTitle, p.resumeContent, p.resumeDigest, p.jobDescription, p.notes,
                 p.customInstructions, p.notesLanguage, p.answerLanguage, p.codingLanguage, p.createdAt, p.updatedAt)
        .map(ignore_count);
  });
}

Result<std::optional<profile::Profile>, DbError> get_profile(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) { return c.query_first(kSelectProfile, read_profile, id); });
}

Result<std::vector<profile::Profile>, DbError> list_profiles(const DbRepo& db) {
  return db.run([](Connection& c) { return c.query_all(kListProfiles, read_profile); });
}

Result<void, DbError> delete_profile(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) -> Result<void, DbError> {
    // The delete runs while the arguments are evaluated and, with no transaction open here, is
    // committed before the log is cleared.
    return clear_log_after_delete(c, c.execute(kDeleteProfile, id)).map(ignore_count);
  });
}

}  // namespace parlune::db
