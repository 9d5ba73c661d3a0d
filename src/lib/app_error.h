// The one error value that leaves the core: a kind, a message id the pages look
// up in their message table, and optional details. Written as {code, messageId, details?}.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace parlune::lib {

// The closed set of kinds the core produces; each is written as its own name.
// The account kinds are among them: an account failure's kind is its reason.
// One list gives both the enumerators and their words (there are more kinds
// than the record macros can describe).
// clang-format off
#define PARLUNE_ERROR_KINDS(X)                                                                                  \
  X(Internal) X(Validation) X(Research) X(Browser) X(Denied) X(Window) X(WindowMissing) X(MonitorMissing)       \
  X(LocalModel) X(UnsupportedCpu) X(ModelMissing) X(NoAudioNeeded) X(EmptyResponse) X(ResponseTooLong)         \
  X(Timeout) X(SessionActive) X(NoActiveSession) X(NoApiKey) X(Pipeline) X(Backlog) X(Cancelled)                \
  X(ShuttingDown) X(ConsentRequired) X(Forbidden) X(Busy) X(Throttled) X(NoVisionKey) X(Inconclusive)           \
  X(UnsupportedOs) X(CaptureFailed) X(PartialWipe) X(Practice) X(VoiceFollow) X(JobAnalysis) X(Conflict)        \
  X(AudioDeviceError) X(AudioInit) X(AudioProbe) X(AudioProbeBusy) X(Unsupported) X(PreferencesInvalid)         \
  X(Keyring) X(CredentialDialog) X(EmptyKey) X(InvalidHeader) X(Unauthorized) X(RateLimited)                    \
  X(ModelUnavailable) X(Network) X(BadResponse) X(Storage) X(Database) X(NotFound) X(NotSaved) X(OverBudget)    \
  X(ExportFailed) X(ParseFailed) X(UnsupportedType) X(TooLarge) X(ResumeNoText) X(Response) X(Configuration)    \
  X(NotConfigured) X(Unavailable) X(Blocked) X(Rejected) X(SignedOut) X(AlreadySignedIn) X(PolicyRequired)      \
  X(Email) X(Code) X(CodeExpired) X(Google) X(GoogleSetup) X(GoogleCancelled) X(GoogleTimeout)                  \
  X(SupportChanged) X(SupportMissing) X(SupportClosed) X(SupportLimit) X(ShareTooLarge) X(SocialLink)           \
  X(SocialBrowser) X(ManagedUnavailable)
// clang-format on

#define PARLUNE_ERROR_KIND_ENUMERATOR(name) name,
enum class ErrorKind : std::uint8_t { PARLUNE_ERROR_KINDS(PARLUNE_ERROR_KIND_ENUMERATOR) };
#undef PARLUNE_ERROR_KIND_ENUMERATOR

#define PARLUNE_ERROR_KIND_WORD(name) std::string_view(#name),
inline constexpr std::array kErrorKindWords = {PARLUNE_ERROR_KINDS(PARLUNE_ERROR_KIND_WORD)};
#undef PARLUNE_ERROR_KIND_WORD
#undef PARLUNE_ERROR_KINDS

// The word written as `code`.
constexpr std::string_view kind_word(ErrorKind kind) { return kErrorKindWords[static_cast<std::size_t>(kind)]; }
// The kind of that word, exactly; nothing for a word outside the set.
std::optional<ErrorKind> error_kind_named(std::string_view word);
// Streams the word, as test failures and logs show a kind.
std::ostream& operator<<(std::ostream& out, ErrorKind kind);

struct AppError {
  ErrorKind kind = ErrorKind::Internal;  // written as `code`
  std::string message_id;                // "error.…" in its exact case, written as `messageId`
  std::optional<std::string> details;    // written only when present, never as null

  bool operator==(const AppError&) const = default;
};

AppError plain_error(ErrorKind kind, std::string_view message_id);
AppError detailed_error(ErrorKind kind, std::string_view message_id, std::string_view details);
// How a command refuses bad input: Validation, "error.internal", the reason as details.
AppError refusal(std::string_view details);

// Families that derive the message id from a reason word of the raising feature.
AppError account_error(ErrorKind account_kind);        // "error.account.<kind>", no details
AppError practice_error(std::string_view reason);      // Practice, "error.practice.<reason>"
AppError voice_follow_error(std::string_view reason);  // VoiceFollow, "error.voiceFollow.<reason>"
AppError analysis_error(std::string_view reason);      // JobAnalysis, "error.analysis.<r>", details "analysis.<r>"

// Display form: "Kind: message.id" and, with details, " (details)" shown raw.
std::string app_error_text(const AppError& error);

// The JSON form, members in the order code, messageId, details; `to_json` lets it
// sit inside an ordered payload (the order is part of the wire form).
nlohmann::ordered_json app_error_json(const AppError& error);
void to_json(nlohmann::ordered_json& out, const AppError& error);
// The same form written into a JSON text that is being written.
void write_app_error(json::Writer& writer, const AppError& error);
// Lets a record hold an AppError in this form.
inline void write_record_json(json::Writer& writer, const AppError& error) { write_app_error(writer, error); }

}  // namespace parlune::lib
