/*
 * Fetches curated content from the managed service and opens tutorial pages in the browser.
 * Requests run under the account lock; the tutorial list goes without a bearer, while the practice
 * questions need a refreshed access token. Opening a tutorial fetches the list again, so only an
 * id the service lists at that moment reaches the browser.
 */
#include "account/community/tutorials.h"

#include <algorithm>

#include "account/account_request.h"
#include "account/account_session.h"
#include "base/uuid.h"
#include "lib/update_origin.h"
#include "net/web_link.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

constexpr std::string_view kTutorialsPath = "/v1/tutorials";

}  // namespace

Result<nlohmann::json, lib::AppError> tutorials_list(AccountState& state) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  auto listed = account_request<nlohmann::json>(**held, kTutorialsPath);
  if (!listed) return unexpected(std::move(listed.error()));
  // The typed decoding is only a check and its result is discarded. Returning the raw JSON keeps
  // members that TutorialVideo has no field for; one entry that fails to decode refuses the whole
  // list.
  if (!records::from_value<std::vector<TutorialVideo>>(*listed))
    return unexpected(account_error(AccountErrorKind::Response));
  return listed;
}

Result<void, lib::AppError> tutorial_open(AccountState& state, platform::Launcher& launcher, std::string_view id) {
  // The id is later joined to the page address without escaping, so anything but UUID text is
  // refused here, before a request is made.
  if (!base::is_uuid_text(id)) return unexpected(account_error(AccountErrorKind::Response));
  {
    auto held = lock_account(state);
    if (!held) return unexpected(std::move(held.error()));
    auto listed = account_request<std::vector<TutorialVideo>>(**held, kTutorialsPath);
    if (!listed) return unexpected(std::move(listed.error()));
    const bool known =
        std::any_of(listed->begin(), listed->end(), [&](const TutorialVideo& video) { return video.id == id; });
    if (!known) return unexpected(account_error(AccountErrorKind::Response));
  }
  // The lock is let go first: a browser may take its time, and answers need the lock.
  const auto origin = lib::update_origin();
  if (!origin) return unexpected(account_error(AccountErrorKind::Network));
  const std::string page = *origin + "/tutorials.html?id=" + std::string(id);
  // The launch runs through the task pool. A call that yields no value counts as not opened, the
  // same as a link that failed to open.
  const bool opened =
      rt::try_run_blocking([&] { return net::open_web_link(launcher, page).has_value(); }).value_or(false);
  if (!opened) return unexpected(account_error(AccountErrorKind::Network));
  return {};
}

Result<std::vector<practice::PracticeBankQuestion>, lib::AppError> curated_questions(
    AccountState& state, const CuratedQuestionsFilter& filter) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  auto bearer = refresh_access_token(**held);
  if (!bearer) return unexpected(std::move(bearer.error()));
  // An empty filter text is still sent under its key, not left out.
  const nlohmann::json body = {{"company", filter.company},
                               {"language", filter.language},
                               {"position", filter.position},
                               {"stage", filter.stage}};
  return account_request<std::vector<practice::PracticeBankQuestion>>(**held, "/v1/community/practice/questions", body,
                                                                      *bearer);
}

}  // namespace parlune::account
