/*
 * Stores minimal knowledge documents and interview plans, with titles derived from their ids, so
 * "k1" gives "Doc k1". A refused save throws, so a test cannot go on with its seed absent.
 */
#include "support/settings_seed.h"

#include <stdexcept>

#include "db/interviews.h"
#include "db/knowledge.h"
#include "records/codec.h"

namespace parlune::test {

void seed_knowledge(const TempDatabase& db, const std::string& id, const std::string& profile_id) {
  auto saved = db::save_knowledge(
      db.repo(),
      knowledge::KnowledgeDocument{id, profile_id, "Doc " + id, knowledge::KnowledgeKind::reference, "content", 1});
  if (!saved) throw std::runtime_error("seed failed: " + display(saved.error()));
}

void seed_plan(const TempDatabase& db, const std::string& id, const std::string& profile_id,
               interviews::InterviewStatus status) {
  interviews::InterviewPlan plan;
  plan.id = id;
  plan.profileId = profile_id;
  plan.title = "Plan " + id;
  plan.status = status;
  // The ids are passed both as arguments and inside the JSON text; filling both from the same
  // parameters keeps them in agreement.
  auto saved =
      db::save_interview_plan(db.repo(), id, profile_id, std::nullopt, std::nullopt, records::to_json_text(plan), 1, 1);
  if (!saved) throw std::runtime_error("seed failed: " + display(saved.error()));
}

}  // namespace parlune::test
