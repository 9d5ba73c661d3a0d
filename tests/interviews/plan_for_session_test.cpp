/*
 * Checks that loading a session's plan also yields the name of the company the plan refers to. One
 * temporary database holds a plan without a company name and a plan that points to company c1,
 * both seeded for profile p1; the loads then vary the plan id and the profile.
 */
#include "interviews/plan_for_session.h"

#include <gtest/gtest.h>

#include "db/interviews.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/settings_seed.h"
#include "support/temp_database.h"

namespace parlune::interviews {
namespace {

// A session's start reads its plan once, with the company's name, and hands
// both on; a plan the session may not use refuses as load_plan_for_session does.
TEST(SessionPlan, CarriesThePlanWithItsCompanysName) {
  test::TempDatabase db;
  test::seed_profile(db, "p1");
  test::seed_plan(db, "bare", "p1");
  CompanyProfile company;
  company.id = "c1";
  company.name = "Acme";
  ASSERT_TRUE(db::save_company(db.repo(), "c1", records::to_json_text(company), 1, 1));
  InterviewPlan plan;
  plan.id = "with-company";
  plan.profileId = "p1";
  plan.companyId = "c1";
  plan.position = "Engineer";
  // The profile and company ids go in twice, as arguments and inside the JSON text, so change them
  // together.
  ASSERT_TRUE(db::save_interview_plan(db.repo(), plan.id, "p1", "c1", std::nullopt, records::to_json_text(plan), 1, 1));

  const auto with_company = load_session_plan(db.repo(), "with-company", std::string("p1"));
  ASSERT_TRUE(with_company);
  EXPECT_EQ(with_company->plan.position, "Engineer");
  EXPECT_EQ(with_company->company_name, "Acme");

  const auto bare = load_session_plan(db.repo(), "bare", std::string("p1"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->plan.id, "bare");
  EXPECT_EQ(bare->company_name, "");

  // Comparing with the other loader's error, not with a fixed text, keeps the two refusals in
  // step.
  EXPECT_EQ(load_session_plan(db.repo(), "with-company", std::string("p2")).error(),
            load_plan_for_session(db.repo(), "with-company", std::string("p2")).error());
  EXPECT_EQ(load_session_plan(db.repo(), "missing", std::string("p1")).error().details,
            "Rencana tidak tersedia. Pilih kembali rencana interview.");
}

}  // namespace
}  // namespace parlune::interviews
