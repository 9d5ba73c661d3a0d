/*
 * Decides whether a plan or company may be stored, from the record alone and without reading
 * storage. Small predicates for filled text, time zones, links and dates are combined by two
 * validators, each of which answers any failure with one general text. Text limits are counted in
 * bytes.
 */
#include "interviews/record_checks.h"

#include <algorithm>
#include <array>

#include "assistant/languages.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "net/whatwg_url.h"
#include "profile/profile_record.h"

namespace parlune::interviews {
namespace {

constexpr std::size_t kMaxLinkBytes = 2000;
constexpr std::int64_t kLatestSchedule = 32'503'680'000'000;  // 1 January 3000, 00:00 UTC
constexpr std::size_t kMaxSourceLinks = 12;
constexpr std::size_t kMaxPreparationSteps = 4;
constexpr auto kPreparationSteps = std::to_array<std::string_view>({"profile", "company", "questions", "audio"});

// Bytes, not characters: in UTF-8 a letter such as "é" uses two of the limit.
bool filled_within(std::string_view text, std::size_t limit) { return !base::is_blank(text) && text.size() <= limit; }

// Tests length and characters only, with no lookup of the zone: "Asia/Jakarta" passes, and so
// would an invented name of the same form. A space is refused.
bool is_time_zone(std::string_view zone) {
  if (zone.empty() || zone.size() > 100) return false;
  return std::all_of(zone.begin(), zone.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
           c == '+' || c == '-' || c == '.';
  });
}

bool is_language(std::string_view name) { return assistant::language_code(name).has_value(); }

// An unsigned decimal as the date reading takes it: an optional leading "+".
std::optional<unsigned> date_part(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  // Also catches a lone "+", which is empty once the sign is removed.
  if (part.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    // Cannot overflow, since is_research_date passes at most four characters.
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

Result<void, lib::AppError> refusal(const char* text) { return unexpected(interview_refusal(text)); }

}  // namespace

lib::AppError interview_refusal(std::string_view details) {
  return lib::detailed_error(lib::ErrorKind::Validation, "error.validation", details);
}

bool is_allowed_web_link(std::string_view text) {
  // Empty means "no link given" and is accepted, so a caller that needs a link must test for
  // emptiness itself.
  if (text.empty()) return true;
  if (text.size() > kMaxLinkBytes) return false;
  const auto url = net::parse_web_url(text);
  return url && !url->host.empty() && url->username.empty() && !url->password;
}

bool is_research_date(std::string_view text) {
  if (text.empty()) return true;
  // The length is tested first, which makes the indexes 4 and 7 and the substrings below valid.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto year = date_part(text.substr(0, 4));
  const auto month = date_part(text.substr(5, 2));
  const auto day = date_part(text.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *year < 1900) return false;
  // 2024 and 2000 are leap years, 1900 is not.
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is known to be 1 to 12 here, so the index stays within the table. For "2023-02-29"
  // the last day is 28 and the date is refused; for "2024-02-29" it is 29.
  const unsigned last = *month == 2 && leap ? 29 : kDays[*month - 1];
  return *day >= 1 && *day <= last;
}

Result<void, lib::AppError> validate_interview_plan(const InterviewPlan& p) {
  const bool texts_fit = p.vacancy.size() <= 20000 && p.stage.size() <= 200 && p.location.size() <= 1000 &&
                         p.interviewer.size() <= 500 && p.notes.size() <= 8000 && p.questions.size() <= 8000 &&
                         p.followUp.size() <= 8000;
  // Each step must be one of the four known names. Repeats are not looked for, and an empty list
  // passes.
  const bool preparation_valid =
      p.preparation.size() <= kMaxPreparationSteps &&
      std::all_of(p.preparation.begin(), p.preparation.end(), [](const std::string& step) {
        return std::find(kPreparationSteps.begin(), kPreparationSteps.end(), step) != kPreparationSteps.end();
      });
  // An unset sessionMode differs from teleprompter and so passes. A start time is optional, except
  // that status `scheduled` requires one; if present it must lie between 0 and kLatestSchedule,
  // both included. The general profile cannot own a plan.
  const bool valid = base::is_uuid_text(p.id) && p.sessionMode != assistant::AssistantMode::teleprompter &&
                     !p.profileId.empty() && p.profileId != profile::kGeneralProfileId && filled_within(p.title, 240) &&
                     filled_within(p.position, 500) && texts_fit && is_time_zone(p.timeZone) &&
                     p.durationMinutes >= 5 && p.durationMinutes <= 480 && is_allowed_web_link(p.meetingUrl) &&
                     (!p.scheduledAt || (*p.scheduledAt >= 0 && *p.scheduledAt <= kLatestSchedule)) &&
                     (p.status != InterviewStatus::scheduled || p.scheduledAt) && preparation_valid &&
                     is_language(p.sourceLanguage) && is_language(p.answerLanguage) &&
                     is_language(p.translationLanguage);
  if (!valid) return refusal(kInvalidPlanText);
  return {};
}

Result<void, lib::AppError> validate_company(const CompanyProfile& c) {
  // The emptiness test is needed because is_allowed_web_link accepts an empty text: the website
  // may be left out, but a listed source may not be blank.
  const bool sources_valid = c.sourceUrls.size() <= kMaxSourceLinks &&
                             std::all_of(c.sourceUrls.begin(), c.sourceUrls.end(),
                                         [](const auto& u) { return !u.empty() && is_allowed_web_link(u); });
  const bool valid = base::is_uuid_text(c.id) && filled_within(c.name, 240) && c.location.size() <= 500 &&
                     c.industry.size() <= 300 && c.about.size() <= 12000 && c.products.size() <= 8000 &&
                     c.researchNotes.size() <= 12000 && is_allowed_web_link(c.website) && sources_valid &&
                     is_research_date(c.researchedOn);
  if (!valid) return refusal(kInvalidCompanyText);
  return {};
}

}  // namespace parlune::interviews
