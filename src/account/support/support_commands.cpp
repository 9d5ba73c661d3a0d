/*
 * Binds command names to the functions that do the work. Commands that need the account go through
 * with_account, which returns the error of require_account before the body runs; the two that open
 * something in the browser first fetch the launcher with require_launcher. The lambdas add little
 * of their own: they pass the arguments on and hand back the result. What each one needs is listed
 * after it, in the order of its parameters.
 */
#include "account/support/support_commands.h"

#include "account/account_error.h"
#include "account/community/consent.h"
#include "account/community/tutorials.h"
#include "account/require_account.h"
#include "account/support/avatar.h"
#include "account/support/community_links.h"
#include "account/support/support_tickets.h"
#include "practice/practice_rules.h"

namespace parlune::account {
namespace {

using lib::AppError;
using lib::AppHandle;

// Runs the body with the registered account state.
template <class F>
auto with_account(AppHandle& app, F&& body) -> decltype(body(std::declval<AccountState&>())) {
  // The state is held in this local while the body runs, so the body may use the reference during
  // the call but must not keep it. The return type is the body's own, which therefore has to be a
  // Result that can carry an AppError.
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  return body(**state);
}

// The caller picks the error for a missing launcher, since the commands report it differently:
// social_open as SocialBrowser, tutorial_open as Network. The returned shared pointer keeps the
// launcher alive while the command uses it by reference.
Result<std::shared_ptr<platform::Launcher>, AppError> require_launcher(AppHandle& app, AccountErrorKind missing) {
  auto launcher = app.states().find<platform::Launcher>();
  if (!launcher) return unexpected(account_error(missing));
  return launcher;
}

}  // namespace

void register_support_commands(lib::CommandRegistry& commands) {
  commands.add(
      "support_list", [](AppHandle& app) { return with_account(app, [](AccountState& s) { return support_list(s); }); },
      lib::app_handle);
  commands.add(
      "support_detail",
      [](std::string ticket_id, AppHandle& app) {
        return with_account(app, [&](AccountState& s) { return support_detail(s, ticket_id); });
      },
      lib::arg<std::string>("ticketId"), lib::app_handle);
  commands.add(
      "support_create",
      [](SupportCreate input, AppHandle& app) {
        return with_account(app, [&](AccountState& s) { return support_create(s, input); });
      },
      lib::arg<SupportCreate>("input"), lib::app_handle);
  // All three arguments are strings, so swapping two of them here or in the lambda would still
  // compile and send the wrong text. Keep both lists in step.
  commands.add(
      "support_reply",
      [](std::string ticket_id, std::string request_id, std::string body, AppHandle& app) {
        return with_account(app, [&](AccountState& s) { return support_reply(s, ticket_id, request_id, body); });
      },
      lib::arg<std::string>("ticketId"), lib::arg<std::string>("requestId"), lib::arg<std::string>("body"),
      lib::app_handle);
  commands.add(
      "support_cancel",
      [](std::string ticket_id, std::uint32_t revision, AppHandle& app) {
        return with_account(app, [&](AccountState& s) { return support_cancel(s, ticket_id, revision); });
      },
      lib::arg<std::string>("ticketId"), lib::arg<std::uint32_t>("revision"), lib::app_handle);

  // The links themselves are fetched without a bearer, but the fetch locks the account state and
  // takes its time limit from there. Without that state the command fails, even when a kept copy
  // exists.
  commands.add(
      "social_links",
      [](AppHandle& app, db::DbRepo& repo) {
        return with_account(app, [&](AccountState& s) { return social_links(s, repo); });
      },
      lib::app_handle, lib::state<db::DbRepo>);
  // No account state is needed, because the link comes from the settings. The return type is
  // written out since the two returns have different types, which a lambda cannot deduce.
  commands.add(
      "social_open",
      [](std::string service, AppHandle& app, db::DbRepo& repo) -> Result<void, AppError> {
        auto launcher = require_launcher(app, AccountErrorKind::SocialBrowser);
        if (!launcher) return unexpected(std::move(launcher.error()));
        return social_open(repo, **launcher, service);
      },
      lib::arg<std::string>("service"), lib::app_handle, lib::state<db::DbRepo>);
  commands.add(
      "account_avatar",
      [](AppHandle& app) { return with_account(app, [](AccountState& s) { return account_avatar(s); }); },
      lib::app_handle);

  commands.add(
      "privacy_get",
      [](AppHandle& app, db::DbRepo& repo) {
        return with_account(app, [&](AccountState& s) { return privacy_get(s, repo); });
      },
      lib::app_handle, lib::state<db::DbRepo>);
  commands.add(
      "privacy_save",
      [](std::string version, std::string locale, bool sharing, AppHandle& app, db::DbRepo& repo) {
        return with_account(app, [&](AccountState& s) { return privacy_save(s, repo, app, version, locale, sharing); });
      },
      lib::arg<std::string>("version"), lib::arg<std::string>("locale"), lib::arg<bool>("sharing"), lib::app_handle,
      lib::state<db::DbRepo>);
  commands.add(
      "privacy_delete_shared",
      [](AppHandle& app) { return with_account(app, [&](AccountState& s) { return privacy_delete_shared(s, app); }); },
      lib::app_handle);

  commands.add(
      "tutorials_list",
      [](AppHandle& app) { return with_account(app, [](AccountState& s) { return tutorials_list(s); }); },
      lib::app_handle);
  // The launcher is looked up before the account, so when both are missing the page gets the
  // launcher's error, Network.
  commands.add(
      "tutorial_open",
      [](std::string id, AppHandle& app) -> Result<void, AppError> {
        auto launcher = require_launcher(app, AccountErrorKind::Network);
        if (!launcher) return unexpected(std::move(launcher.error()));
        return with_account(app, [&](AccountState& s) { return tutorial_open(s, **launcher, id); });
      },
      lib::arg<std::string>("id"), lib::app_handle);
  commands.add(
      "practice_curated_questions",
      [](std::string company, std::string position, std::string stage, std::string language,
         const platform::CallingWindow& window,
         AppHandle& app) -> Result<std::vector<practice::PracticeBankQuestion>, AppError> {
        // The window is checked first, so a call from a window that is not allowed ends before the
        // account is looked up or a question is requested.
        if (auto allowed = practice::ensure_practice_window(window.label); !allowed) {
          return unexpected(std::move(allowed.error()));
        }
        // The filter is filled by position from four strings, so their order must follow the
        // fields of CuratedQuestionsFilter; a mix-up would still compile.
        const CuratedQuestionsFilter filter{std::move(company), std::move(position), std::move(stage),
                                            std::move(language)};
        return with_account(app, [&](AccountState& s) { return curated_questions(s, filter); });
      },
      lib::arg<std::string>("company"), lib::arg<std::string>("position"), lib::arg<std::string>("stage"),
      lib::arg<std::string>("language"), lib::calling_window, lib::app_handle);
}

}  // namespace parlune::account
