/*
 * Cancels the running research through its stored token, if any.
 */
#include "research/research_state.h"

namespace parlune::research {

void cancel_company_research(ResearchState& state) {
  if (const auto& token = *state.running.lock()) token->cancel();
}

}  // namespace parlune::research
