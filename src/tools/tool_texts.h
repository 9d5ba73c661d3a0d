// The texts the three console tools print: usage, refusals and report notes.
#pragma once

#include <string_view>

namespace parlune::tools::texts {

// brivon, the retrieval check on its synthetic fixture.
inline constexpr std::string_view kBrivonUsage = "Usage: brivon --synthetic (prints synthetic-only JSON to stdout)";
// Part of each report as its "limitation" value, so the scores are not printed without it.
inline constexpr const char* kBrivonLimitation =
    "Small synthetic regression fixture; not a factuality, speech, semantic-retrieval or user-quality benchmark.";

// quedra, the release signature check.
inline constexpr std::string_view kQuedraArguments = "Pass exactly one installer path.";
// Covers JSON that does not parse, a version other than the program's own, a signed-version flag
// that is not true, and a key that is absent or cannot be decoded.
inline constexpr std::string_view kQuedraConfiguration = "Update signing configuration is incomplete or inconsistent.";
inline constexpr std::string_view kQuedraInstaller = "Installer identity or size is invalid.";
// Also the answer to a .sig file that is too long or cannot be decoded or parsed, not only to a
// failed verification.
inline constexpr std::string_view kQuedraSignature = "Update signature verification failed.";
inline constexpr std::string_view kQuedraSignedVersion =
    "The signature does not authenticate this application version.";
inline constexpr std::string_view kQuedraSuccess = "Installer signature and signed application version verified.";
// Ends in a colon and a space because the cause is appended directly.
inline constexpr const char* kQuedraUnreadable = "Could not read the release files: ";
// Used as such a cause, giving "Could not read the release files: invalid UTF-8 in the signature
// file".
inline constexpr const char* kQuedraSignatureNotUtf8 = "invalid UTF-8 in the signature file";

// tamsel, the recorded session's timing report.
inline constexpr std::string_view kTamselUsage =
    "Explicit --database, --session and --output are required; use --help. No simulated benchmark is available.";
// Carries its own final line break, since run_tamsel adds none.
inline constexpr const char* kTamselHelp =
    "tamsel --database <existing-app.db> --session <id> --output <new.recorded.csv>\n"
    "Reads saved timing metadata only; no audio or API calls. This is a recorded-session report, not an "
    "accuracy or hardware benchmark.\n";
// The test is for a regular file, so a directory gets this answer too.
inline constexpr const char* kTamselNoDatabase = "Database does not exist; nothing was created.";
// Also the answer when either table is absent, since both must be counted.
inline constexpr const char* kTamselNotTables = "The database's sessions and messages are not tables.";
inline constexpr const char* kTamselNoTimings = "This session did not save transcript timings.";
// Samples are read before the output file is created, so this refusal leaves no file behind.
inline constexpr const char* kTamselNoSamples = "No recorded timing samples. No report was written.";
inline constexpr const char* kTamselOutputName =
    "Output must end in .recorded.csv so recorded-session analysis is clearly identified.";
inline constexpr const char* kTamselReportNote =
    "RECORDED_SESSION_ONLY. No target, model quality or hardware performance was verified.\n"
    "Answer trigger timing starts at speech end for interview/technical, at summary request for meetings. "
    "Model-only TTFT is available in the live session diagnostics.\n";

}  // namespace parlune::tools::texts
