/*
 * Checks how requirement ids picked from a job analysis are turned into texts. The plain lookup
 * allows repeats and an empty list, while the selection for practice wants one to four distinct
 * ids; both answer the one error "selection" to whatever they refuse. The shared fixture holds
 * "r2" twice, so the rule for equal ids is exercised as well.
 */
#include "job_analysis/selection.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace parlune::job_analysis {
namespace {

AnalysisRequirement requirement_of(std::string id, std::string text) {
  return AnalysisRequirement{std::move(id), std::move(text), RequirementStatus::clarify, "", "", {"v0", "q"}, {}};
}

// Ids are whatever the analysis run wrote; these start at "r1".
JobAnalysis analysis() {
  JobAnalysis analysis;
  analysis.id = "analysis-1";
  analysis.fingerprint = std::string(64, 'c');
  analysis.output.requirements = {requirement_of("r1", "SQL"), requirement_of("r2", "Airflow"),
                                  requirement_of("r3", "Spark"), requirement_of("r2", "duplicate id"),
                                  requirement_of("r4", "Python")};
  return analysis;
}

using Ids = std::vector<std::string>;

TEST(SelectedRequirementTexts, LooksUpEachIdInOrder) {
  struct Case {
    Ids ids;
    Result<Ids, std::string> expected;
  };
  // Ids are compared exactly, so "R1" and "r1 " both miss "r1". One unknown id refuses the whole
  // list; it is not skipped.
  const Case cases[] = {
      {{"r3", "r1"}, Ids{"Spark", "SQL"}},
      {{"r2"}, Ids{"Airflow"}},  // the earlier of two equal ids
      {{"r1", "r1"}, Ids{"SQL", "SQL"}},
      {{}, Ids{}},
      {{"r1", "r7"}, unexpected(std::string("selection"))},
      {{"R1"}, unexpected(std::string("selection"))},
      {{"r1 "}, unexpected(std::string("selection"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selected_requirement_texts(analysis(), c.ids), c.expected) << ::testing::PrintToString(c.ids);
  }
  EXPECT_EQ(selected_requirement_texts(JobAnalysis{}, Ids{"r1"}), unexpected(std::string("selection")));
}

TEST(SelectAnalysisRequirements, TakesOneToFourDistinctIds) {
  const auto chosen = select_analysis_requirements(analysis(), Ids{"r3", "r1"});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (practice::PracticeAnalysis{"analysis-1", std::string(64, 'c'), {"r3", "r1"}, {"Spark", "SQL"}}));

  // Four ids are the upper limit, and the topics follow the order asked for, not the order in the
  // analysis.
  EXPECT_EQ(select_analysis_requirements(analysis(), Ids{"r4", "r3", "r2", "r1"})->topics,
            (Ids{"Python", "Spark", "Airflow", "SQL"}));
  // The list r1, r2, r3, r2 has an allowed length and known ids, so only its repeat can refuse it.
  for (const Ids& refused :
       {Ids{}, Ids{"r1", "r1"}, Ids{"r1", "r2", "r3", "r4", "r1"}, Ids{"r1", "r2", "r3", "r2"}, Ids{"r9"}}) {
    EXPECT_EQ(select_analysis_requirements(analysis(), refused), unexpected(std::string("selection")));
  }
}

}  // namespace
}  // namespace parlune::job_analysis
