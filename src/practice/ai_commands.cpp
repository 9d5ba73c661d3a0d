/*
 * Turns calls from the practice window into a setup, a question list, a follow-up or a review. The
 * three commands that ask a model check the window and the questions or turns they are given, take
 * the job slot, resolve the route, then send one PracticeCall and check the reply. The slot's
 * guard is a local of the running command and supplies the cancel token, so it must live until the
 * reply is back. Short question lists are filled from standard questions, an unusable follow-up
 * becomes none, and a review with an unusable item is refused whole.
 */
#include "practice/ai_commands.h"

#include <algorithm>

#include "account/account_state.h"
#include "base/unicode_text.h"
#include "db/interviews.h"
#include "db/practice.h"
#include "db/profiles.h"
#include "engines/practice_engines.h"
#include "job_analysis/practice_link.h"
#include "lib/error_conversions.h"
#include "practice/feedback_review.h"
#include "practice/follow_up.h"
#include "practice/practice_completion.h"
#include "practice/practice_rules.h"
#include "practice/question_generation.h"

namespace parlune::practice {
namespace {

constexpr std::size_t kDocumentTextChars = 160;
constexpr std::size_t kExperienceChars = 1800;
constexpr std::size_t kStageChars = 100;
constexpr std::size_t kVacancyChars = 1600;

nlohmann::json clipped(std::string_view text, std::size_t limit) { return db::clip_text(text, limit); }

// The question document of step 12: what the setup's profile and plan tell.
Result<nlohmann::json, lib::AppError> question_document(const PracticeSetup& setup,
                                                        const std::vector<std::string>& chosen, const db::DbRepo& db) {
  // All four start as JSON null, so a setup without a profile, plan or analysis still sends every
  // key and the model sees null for what is unknown.
  nlohmann::json experience = nullptr, stage = nullptr, vacancy = nullptr, targets = nullptr;
  if (setup.profileId) {
    auto profile = lib::map_storage_result(db::get_profile(db, *setup.profileId));
    if (!profile) return unexpected(std::move(profile.error()));
    // An id whose profile is no longer stored leaves experience null; only a failed read ends the
    // command. The plan below is treated the same way.
    if (*profile) experience = clipped((*profile)->resumeDigest, kExperienceChars);
  }
  if (setup.planId) {
    auto plan = lib::map_storage_result(db::get_interview_plan(db, *setup.planId));
    if (!plan) return unexpected(std::move(plan.error()));
    if (*plan) {
      stage = clipped((*plan)->stage, kStageChars);
      vacancy = clipped((*plan)->vacancy, kVacancyChars);
    }
  }
  if (setup.analysis) targets = setup.analysis->topics;
  return nlohmann::json{{"chosenQuestions", chosen},
                        {"company", clipped(setup.company, kDocumentTextChars)},
                        {"experience", experience},
                        {"focus", setup.focus},
                        {"interviewerBrief", interviewer_brief(setup.focus)},
                        {"position", clipped(setup.position, kDocumentTextChars)},
                        {"stage", stage},
                        {"trainingTargets", targets},
                        {"vacancy", vacancy}};
}

// The list filled with the standard questions; standardQuestions when any was needed.
PracticeQuestionSet filled(std::vector<std::string> list, const std::string& language_name, const std::string& focus) {
  // Measured before the push, which makes the list longer: three questions coming in give true,
  // and a list that is already full gives false.
  const bool short_of_four = list.size() < kRunQuestions;
  const auto& standard = standard_practice_questions(language_name, focus);
  push_distinct_questions(list, std::vector<std::string>(standard.begin(), standard.end()));
  return {std::move(list), short_of_four};
}

// The slot, the route, then the language: follow-ups and reviews check the
// language only once the job holds the slot.
struct ReviewingJob {
  // Declared first so that it is destroyed last, after the route and the name. The job lasts as
  // long as this struct does.
  PracticeJobGuard guard;
  engines::PracticeAiRoute route;
  std::string language_name;
};

// The order decides which error the page gets: a refused slot is reported before a bad language.
// An error after the first step destroys the guard on return.
Result<ReviewingJob, lib::AppError> start_reviewing_job(const PracticeAiContext& context, const std::string& language) {
  auto guard = begin_practice_job(context.work);
  if (!guard) return unexpected(std::move(guard.error()));
  auto route = engines::resolve_practice_ai(context.db, context.app, guard->job().cancel);
  if (!route) return unexpected(std::move(route.error()));
  auto language_name = practice_language_name(language);
  if (!language_name) return unexpected(std::move(language_name.error()));
  return ReviewingJob{std::move(*guard), std::move(*route), std::move(*language_name)};
}

// An empty list is refused as well as a long one, so follow-ups take one to three turns and
// reviews one to six.
bool valid_turns(const std::vector<PracticeTurn>& turns, std::size_t most) {
  if (turns.empty() || turns.size() > most) return false;
  return std::all_of(turns.begin(), turns.end(), valid_practice_turn);
}

}  // namespace

Result<PracticeSetup, lib::AppError> practice_plan(const platform::CallingWindow& window, const std::string& plan_id,
                                                   const db::DbRepo& db, lib::AppHandle& app) {
  // The window is checked before anything is read, so a refused window learns nothing about
  // whether the plan exists.
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  auto plan = lib::map_storage_result(db::get_interview_plan(db, plan_id));
  if (!plan) return unexpected(std::move(plan.error()));
  if (!*plan) return unexpected(lib::practice_error("invalid"));
  // The topics the user chose in the plan's current analysis, if it is still current.
  auto linked = job_analysis::resolve_practice_analysis(db, app, app.states().find<account::AccountState>(),
                                                        (*plan)->id, (*plan)->profileId, std::nullopt);
  if (!linked) return unexpected(std::move(linked.error()));
  // Stays empty when the plan names no company or the named one is not stored; neither stops the
  // setup.
  std::string company;
  if ((*plan)->companyId) {
    auto stored = lib::map_storage_result(db::get_company(db, *(*plan)->companyId));
    if (!stored) return unexpected(std::move(stored.error()));
    if (*stored) company = (*stored)->name;
  }
  PracticeSetup setup;
  const auto& source = (*plan)->sourceLanguage;
  // Only these two names map to a code. A plan in any other language still yields a setup, with
  // the language left empty.
  setup.language = source == "English" ? "en" : source == "Indonesian" ? "id" : "";
  setup.focus = (*plan)->sessionMode == assistant::AssistantMode::technical ? "technical" : "general";
  setup.position = (*plan)->position;
  setup.company = std::move(company);
  setup.profileId = (*plan)->profileId;
  setup.planId = (*plan)->id;
  setup.analysis = std::move(*linked);
  return setup;
}

Result<PracticeQuestionSet, lib::AppError> practice_questions(const platform::CallingWindow& window,
                                                              PracticeSetup setup, std::vector<std::string> selected,
                                                              const PracticeAiContext& context) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  if (!is_practice_focus(setup.focus)) return unexpected(lib::practice_error("invalid"));
  // Too many questions are refused, not cut to fit. An empty selection passes, since all_of holds
  // for no elements, and leaves the whole list to the model.
  if (selected.size() > kRunQuestions ||
      !std::all_of(selected.begin(), selected.end(), [](const std::string& q) { return valid_practice_question(q); })) {
    return unexpected(lib::practice_error("invalid"));
  }
  // Checked before the slot is taken, unlike in the other two model commands, so a bad language is
  // reported even while another job runs.
  auto language = practice_language_name(setup.language);
  if (!language) return unexpected(std::move(language.error()));
  if (setup.analysis) {
    // Both ids are dereferenced just below, so an analysis without them has to be refused here.
    if (!setup.profileId || !setup.planId) return unexpected(lib::practice_error("invalid"));
    // The link must still match the plan's stored analysis.
    auto linked = job_analysis::resolve_practice_analysis(context.db, context.app,
                                                          context.app.states().find<account::AccountState>(),
                                                          *setup.planId, *setup.profileId, setup.analysis);
    if (!linked) return unexpected(std::move(linked.error()));
    // The resolved link replaces the page's copy, so the trainingTargets sent to the model come
    // from the check and not from the call's arguments.
    setup.analysis = std::move(*linked);
  }

  auto guard = begin_practice_job(context.work);
  if (!guard) return unexpected(std::move(guard.error()));
  // A reference into the guard's job, valid only while guard lives; do not move the guard away
  // before the model call ends.
  const auto& cancel = guard->job().cancel;
  auto route = engines::resolve_practice_ai(context.db, context.app, cancel);
  if (!route) return unexpected(std::move(route.error()));

  std::vector<std::string> list;
  push_distinct_questions(list, selected);
  // The merged list is counted, not selected, so a repeated question leaves room for the model. A
  // full list returns without asking a model, but only after the route was resolved, so a route
  // error still ends the command.
  if (list.size() == kRunQuestions) return PracticeQuestionSet{std::move(list), false};

  // The merged list goes along as chosenQuestions, which lets the model see what the run already
  // contains.
  auto document = question_document(setup, list, context.db);
  if (!document) return unexpected(std::move(document.error()));
  const PracticeCall call{*language, kQuestionTask, std::move(*document), questions_schema(), kQuestionTokens};
  auto answer = practice_completion<Questions>(call, *route, context.groq.chat(), cancel, context.own_key_limit);
  if (answer) {
    push_distinct_questions(list, answer->questions);
    return filled(std::move(list), *language, setup.focus);
  }
  using Kind = ai::ProviderError::Kind;
  const auto kind = answer.error().kind;
  // Without a key of the user's no model can be asked at all, which the standard questions stand in for.
  const bool fall_back = !route->managed && (kind == Kind::BadResponse || kind == Kind::NoApiKey ||
                                             (kind != Kind::Cancelled && !list.empty()));
  if (fall_back) {
    auto set = filled(std::move(list), *language, setup.focus);
    set.standardQuestions = true;
    return set;
  }
  return unexpected(lib::map_provider_error(std::move(answer.error())));
}

Result<std::optional<std::string>, lib::AppError> practice_follow_up(
    const platform::CallingWindow& window, const std::string& language, const std::string& focus,
    const std::vector<PracticeTurn>& turns, const std::vector<std::string>& planned, const PracticeAiContext& context) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  if (!valid_turns(turns, kMaxFollowUpTurns)) return unexpected(lib::practice_error("invalid"));
  // An empty plan of upcoming questions is accepted, as after the last planned question; each one
  // given must be valid.
  if (planned.size() > kMaxPlannedQuestions ||
      !std::all_of(planned.begin(), planned.end(), [](const std::string& q) { return valid_practice_question(q); })) {
    return unexpected(lib::practice_error("invalid"));
  }
  auto job = start_reviewing_job(context, language);
  if (!job) return unexpected(std::move(job.error()));
  // These three refer into job, which therefore has to stay in place, holding the slot, until the
  // reply has been checked.
  const auto& cancel = job->guard.job().cancel;
  const auto& route = job->route;
  const auto& language_name = job->language_name;

  // The same flag goes into the document, because the turns' JSON is built with regard to the
  // route that will receive it.
  const bool managed = route.managed != nullptr;
  const PracticeCall call{language_name, kFollowUpTask, follow_up_document(focus, turns, planned, managed),
                          follow_up_schema(), kFollowUpTokens};
  auto answer = practice_completion<FollowUp>(call, route, context.groq.chat(), cancel, context.own_key_limit);
  if (!answer) return unexpected(lib::map_provider_error(std::move(answer.error())));
  // A null or unusable question is a success without a value, so the page can go on to the next
  // question; only a failed call is an error.
  return usable_follow_up(answer->question);
}

Result<PracticeFeedback, lib::AppError> practice_feedback(const platform::CallingWindow& window,
                                                          const std::vector<PracticeTurn>& turns,
                                                          const std::string& language,
                                                          const PracticeAiContext& context) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  if (!valid_turns(turns, kMaxReviewedTurns)) return unexpected(lib::practice_error("invalid"));
  auto job = start_reviewing_job(context, language);
  if (!job) return unexpected(std::move(job.error()));
  const auto& cancel = job->guard.job().cancel;
  const auto& route = job->route;
  const auto& language_name = job->language_name;

  const PracticeCall call{language_name, kFeedbackTask, feedback_document(turns, route.managed != nullptr),
                          feedback_schema(), kFeedbackTokens};
  auto answer = practice_completion<PracticeFeedback>(call, route, context.groq.chat(), cancel, context.own_key_limit);
  if (!answer) {
    // A malformed reply gets the review's own error, the same one as the checks below; other
    // provider failures keep their mapped error.
    if (answer.error().kind == ai::ProviderError::Kind::BadResponse) return unexpected(lib::practice_error("feedback"));
    return unexpected(lib::map_provider_error(std::move(answer.error())));
  }
  // Items carry no reference to their turn and are paired by position alone. Five items for six
  // turns could not be matched up, and the loop below indexes both lists with one counter.
  if (answer->items.size() != turns.size()) return unexpected(lib::practice_error("feedback"));
  PracticeFeedback checked;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    // The quotation is looked for in this turn's own answer, so one taken from another turn does
    // not count. A single unusable item discards the whole review.
    auto item = check_feedback_item(std::move(answer->items[i]), turns[i].answer);
    if (!item) return unexpected(lib::practice_error("feedback"));
    checked.items.push_back(std::move(*item));
  }
  return checked;
}

void register_practice_ai_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  // Bound directly, since its parameters can all be supplied by the registry; the others need a
  // PracticeAiContext, which is put together for each call.
  commands.add("practice_plan", practice_plan, lib::calling_window, arg<std::string>("planId"), lib::state<db::DbRepo>,
               lib::app_handle);
  commands.add(
      "practice_questions",
      [](const platform::CallingWindow& window, PracticeSetup setup, std::vector<std::string> selected,
         lib::AppHandle& app) {
        // The command runs before with_practice_context returns, and at most once, so capturing by
        // reference and moving the arguments out is sound. A missing shared object answers
        // "unavailable" before the window is even checked.
        return with_practice_context(app, [&](const PracticeAiContext& context) {
          return practice_questions(window, std::move(setup), std::move(selected), context);
        });
      },
      lib::calling_window, arg<PracticeSetup>("setup"), arg<std::vector<std::string>>("selected"), lib::app_handle);
  commands.add(
      "practice_follow_up",
      [](const platform::CallingWindow& window, const std::string& language, const std::string& focus,
         const std::vector<PracticeTurn>& turns, const std::vector<std::string>& planned, lib::AppHandle& app) {
        return with_practice_context(app, [&](const PracticeAiContext& context) {
          return practice_follow_up(window, language, focus, turns, planned, context);
        });
      },
      lib::calling_window, arg<std::string>("language"), arg<std::string>("focus"),
      arg<std::vector<PracticeTurn>>("turns"), arg<std::vector<std::string>>("planned"), lib::app_handle);
  // The descriptors follow the order of the lambda's parameters: turns come before language here,
  // the reverse of practice_follow_up.
  commands.add(
      "practice_feedback",
      [](const platform::CallingWindow& window, const std::vector<PracticeTurn>& turns, const std::string& language,
         lib::AppHandle& app) {
        return with_practice_context(
            app, [&](const PracticeAiContext& context) { return practice_feedback(window, turns, language, context); });
      },
      lib::calling_window, arg<std::vector<PracticeTurn>>("turns"), arg<std::string>("language"), lib::app_handle);
}

}  // namespace parlune::practice
