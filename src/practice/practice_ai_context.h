// What the practice commands that ask a model share (the job slot, the store,
// the app and the Groq clients), and the one way a command finds them.
#pragma once

#include <chrono>
#include <memory>

#include "ai/groq_clients.h"
#include "db/repo.h"
#include "lib/app_handle.h"
#include "lib/error_conversions.h"
#include "practice/practice_completion.h"
#include "practice/practice_work.h"

namespace parlune::practice {

struct PracticeAiContext {
  std::shared_ptr<PracticeWork> work;
  const db::DbRepo& db;
  lib::AppHandle& app;
  const ai::GroqClients& groq;
  std::chrono::steady_clock::duration own_key_limit = kOwnKeyCallLimit;
};

// Runs a practice command with its shared objects; a missing one leaves the
// room unavailable.
template <class F>
auto with_practice_context(lib::AppHandle& app, F command)
    -> decltype(command(std::declval<const PracticeAiContext&>())) {
  auto work = app.states().find<PracticeWork>();
  auto db = app.states().find<db::DbRepo>();
  auto groq = app.states().find<ai::GroqClients>();
  if (!work || !db || !groq) return unexpected(lib::practice_error("unavailable"));
  return command(PracticeAiContext{work, *db, app, *groq});
}

}  // namespace parlune::practice
