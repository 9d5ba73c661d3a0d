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
enum class ErrorKind : std::uint8_t {
    Internal, Validation, Research, Browser, Denied, Window, WindowMissing, MonitorMissing, LocalModel,
    UnsupportedCpu, ModelMissing, NoAudioNeeded, EmptyResponse, ResponseTooLong, Timeout, SessionActive,
    NoActiveSession, NoApiKey, Pipeline, Backlog, Cancelled, ShuttingDown, ConsentRequired, Forbidden, Busy,
    Throttled, NoVisionKey, Inconclusive, UnsupportedOs, CaptureFailed, PartialWipe, Practice, VoiceFollow,
    JobAnalysis, Conflict, AudioDeviceError, AudioInit, AudioProbe, AudioProbeBusy, Unsupported,
    PreferencesInvalid, Keyring, CredentialDialog, EmptyKey, InvalidHeader, Unauthorized, RateLimited,
    ModelUnavailable, Network, BadResponse, Storage, Database, NotFound, NotSaved, OverBudget, ExportFailed,
    ParseFailed, UnsupportedType, TooLarge, ResumeNoText, Response, Configuration, NotConfigured, Unavailable,
    Blocked, Rejected, SignedOut, AlreadySignedIn, PolicyRequired, Email, Code, CodeExpired, Google,
    GoogleSetup, GoogleCancelled, GoogleTimeout, SupportChanged, SupportMissing, SupportClosed, SupportLimit,
    ShareTooLarge, SocialLink, SocialBrowser, ManagedUnavailable,
};

inline constexpr std::array<std::string_view, 84> kErrorKindWords = {
    "Internal", "Validation", "Research", "Browser", "Denied", "Window", "WindowMissing", "MonitorMissing",
    "LocalModel", "UnsupportedCpu", "ModelMissing", "NoAudioNeeded", "EmptyResponse", "ResponseTooLong",
    "Timeout", "SessionActive", "NoActiveSession", "NoApiKey", "Pipeline", "Backlog", "Cancelled",
    "ShuttingDown", "ConsentRequired", "Forbidden", "Busy", "Throttled", "NoVisionKey", "Inconclusive",
    "UnsupportedOs", "CaptureFailed", "PartialWipe", "Practice", "VoiceFollow", "JobAnalysis", "Conflict",
    "AudioDeviceError", "AudioInit", "AudioProbe", "AudioProbeBusy", "Unsupported", "PreferencesInvalid",
    "Keyring", "CredentialDialog", "EmptyKey", "InvalidHeader", "Unauthorized", "RateLimited",
    "ModelUnavailable", "Network", "BadResponse", "Storage", "Database", "NotFound", "NotSaved", "OverBudget",
    "ExportFailed", "ParseFailed", "UnsupportedType", "TooLarge", "ResumeNoText", "Response", "Configuration",
    "NotConfigured", "Unavailable", "Blocked", "Rejected", "SignedOut", "AlreadySignedIn", "PolicyRequired",
    "Email", "Code", "CodeExpired", "Google", "GoogleSetup", "GoogleCancelled", "GoogleTimeout",
    "SupportChanged", "SupportMissing", "SupportClosed", "SupportLimit", "ShareTooLarge", "SocialLink",
    "SocialBrowser", "ManagedUnavailable",
};

static_assert(kErrorKindWords.size() == static_cast<std::size_t>(ErrorKind::ManagedUnavailable) + 1);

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
AppError account_error(ErrorKind account_kind);    // "error.account.<kind>", no details
AppError practice_error(std::string_view reason);  // Practice, "error.practice.<reason>"
AppError voice_follow_error(std::string_view reason);  // VoiceFollow, "error.voiceFollow.<reason>"
AppError analysis_error(std::string_view reason);  // JobAnalysis, "error.analysis.<r>", details "analysis.<r>"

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
