/*
 * Stores companies and interview plans as JSON payloads beside columns for ids, references and
 * times, and rebuilds the records from both. Every function hands a lambda to `DbRepo::run`, which
 * supplies the connection, and the two row readers are shared by the list and single-record
 * queries. Saves are upserts of a payload the caller has already serialized. A plan's introduction
 * script is checked against the plan's profile before the row is written. Deletes go through
 * `clear_log_after_delete`, so removed text is also cleared from the write-ahead log.
 */
#include "db/interviews.h"

#include "db/column_json.h"
#include "db/db_texts.h"
#include "db/deleted_content.h"

namespace parlune::db {

namespace {

constexpr std::string_view kListCompanies =
    "SELECT payload,created_at,updated_at FROM companies ORDER BY updated_at DESC,id";
constexpr std::string_view kSelectCompany = "SELECT payload,created_at,updated_at FROM companies WHERE id=?1";
// `created_at` is missing from the SET list on purpose: a company saved with times 100 and 100 and
// then with 200 and 200 ends up with 100 and 200.
constexpr std::string_view kUpsertCompany =
    "INSERT INTO companies(id,payload,created_at,updated_at) VALUES(?1,?2,?3,?4) "
    "ON CONFLICT(id) DO UPDATE SET payload=excluded.payload,updated_at=excluded.updated_at";
constexpr std::string_view kDeleteCompany = "DELETE FROM companies WHERE id=?1";
constexpr std::string_view kListPlans =
    "SELECT payload,profile_id,company_id,introduction_script_id,created_at,updated_at FROM interview_plans "
    "ORDER BY updated_at DESC,id";
constexpr std::string_view kSelectPlan =
    "SELECT payload,profile_id,company_id,introduction_script_id,created_at,updated_at FROM interview_plans "
    "WHERE id=?1";
// EXISTS gives one row holding 0 or 1, so an unknown script and a script of another profile both
// read as 0.
constexpr std::string_view kScriptOfProfile =
    "SELECT EXISTS(SELECT 1 FROM teleprompter_scripts WHERE id=?1 AND profile_id=?2)";
// An update overwrites the profile and both references, so saving without a company or script
// clears the stored one. Only `created_at` survives from the first save.
constexpr std::string_view kUpsertPlan =
    "INSERT INTO interview_plans(id,profile_id,company_id,introduction_script_id,payload,created_at,updated_at) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7) ON CONFLICT(id) DO UPDATE SET profile_id=excluded.profile_id,"
    "company_id=excluded.company_id,introduction_script_id=excluded.introduction_script_id,"
    "payload=excluded.payload,updated_at=excluded.updated_at";
constexpr std::string_view kDeletePlan = "DELETE FROM interview_plans WHERE id=?1";

// The column numbers follow the SELECT lists of `kListCompanies` and `kSelectCompany`; change all
// three together. The times are set after the payload is read, so that an older time inside the
// JSON cannot win.
interviews::CompanyProfile read_company(Row& row) {
  auto company = read_json_column<interviews::CompanyProfile>(row, 0);
  company.createdAt = row.int64(1);
  company.updatedAt = row.int64(2);
  return company;
}

// The references are overwritten even when their column is null, so a payload that still names a
// company does not bring it back. The numbers 0 to 5 follow the column order shared by
// `kListPlans` and `kSelectPlan`.
interviews::InterviewPlan read_plan(Row& row) {
  auto plan = read_json_column<interviews::InterviewPlan>(row, 0);
  plan.profileId = row.text(1);
  plan.companyId = row.optional_text(2);
  plan.introductionScriptId = row.optional_text(3);
  plan.createdAt = row.int64(4);
  plan.updatedAt = row.int64(5);
  return plan;
}

}  // namespace

Result<std::vector<interviews::CompanyProfile>, DbError> list_companies(const DbRepo& db) {
  return db.run([](Connection& c) { return c.query_all(kListCompanies, read_company); });
}

Result<std::optional<interviews::CompanyProfile>, DbError> get_company(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) { return c.query_first(kSelectCompany, read_company, id); });
}

Result<void, DbError> save_company(const DbRepo& db, std::string id, std::string payload, std::int64_t created_at,
                                   std::int64_t updated_at) {
  // The strings are moved into the lambda, which leaves only the two times for `[=]` to copy.
  return db.run([=, id = std::move(id), payload = std::move(payload)](Connection& c) -> Result<void, DbError> {
    return c.execute(kUpsertCompany, id, payload, created_at, updated_at).map(ignore_count);
  });
}

Result<void, DbError> delete_company(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) -> Result<void, DbError> {
    // The row count must reach `clear_log_after_delete` before `ignore_count` drops it, because
    // the log is emptied only for a count above 0. An unknown id gives 0 and still succeeds.
    return clear_log_after_delete(c, c.execute(kDeleteCompany, id)).map(ignore_count);
  });
}

Result<std::vector<interviews::InterviewPlan>, DbError> list_interview_plans(const DbRepo& db) {
  return db.run([](Connection& c) { return c.query_all(kListPlans, read_plan); });
}

Result<std::optional<interviews::InterviewPlan>, DbError> get_interview_plan(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) { return c.query_first(kSelectPlan, read_plan, id); });
}

Result<void, DbError> save_interview_plan(const DbRepo& db, std::string id, std::string profile_id,
                                          std::optional<std::string> company_id,
                                          std::optional<std::string> introduction_script_id, std::string payload,
                                          std::int64_t created_at, std::int64_t updated_at) {
  return db.run([=, id = std::move(id), profile_id = std::move(profile_id), company_id = std::move(company_id),
                 introduction_script_id = std::move(introduction_script_id),
                 payload = std::move(payload)](Connection& c) -> Result<void, DbError> {
    // A plan without an introduction script skips the lookup. With one, a library failure is
    // passed on as it is, while a count of 0 becomes a refusal with a text for the user; in both
    // cases the plan row stays untouched.
    if (introduction_script_id) {
      auto owned = c.query_integer(kScriptOfProfile, *introduction_script_id, profile_id);
      if (!owned) return unexpected(std::move(owned.error()));
      if (*owned == 0) return unexpected(DbError::not_found(texts::kScriptNotOfPlanProfile));
    }
    return c.execute(kUpsertPlan, id, profile_id, company_id, introduction_script_id, payload, created_at, updated_at)
        .map(ignore_count);
  });
}

Result<void, DbError> delete_interview_plan(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) -> Result<void, DbError> {
    return clear_log_after_delete(c, c.execute(kDeletePlan, id)).map(ignore_count);
  });
}

}  // namespace parlune::db
