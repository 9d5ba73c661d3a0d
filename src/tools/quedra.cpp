/*
 * Decides whether an installer and the .sig file beside it fit the application configuration, and
 * prints one line as the verdict. The cheap steps come first: configuration, installer name and
 * size, key, signature file; only then are the installer's bytes read and verified. The first step
 * that fails ends the check, and its text goes to the error stream with exit code 1. The
 * configured version ties the steps together, since the program's own version, the installer's
 * name and the signature's trusted comment must all agree with it.
 */
#include "tools/quedra.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/bounded_read.h"
#include "base/utf8.h"
#include "json/strict.h"
#include "lib/app_config.h"
#include "tools/tool_texts.h"
#include "updates/minisign.h"

#ifndef PARLUNE_VERSION
#error "PARLUNE_VERSION is set by the build"
#endif

namespace parlune::tools {
namespace {

constexpr std::string_view kToolVersion = PARLUNE_VERSION;
// 25 * 1024 * 1024 bytes. The checks refuse only what is greater, so a file of exactly this size
// still passes.
constexpr std::uintmax_t kInstallerLimit = 26214400;
constexpr std::uintmax_t kSignatureLimit = 8192;

struct Failure {
  std::string text;
};

Failure refused(std::string_view text) { return Failure{std::string(text)}; }

// For a file that could not be read: a fixed prefix with the cause after it, where refused gives a
// fixed text alone.
Failure reading(std::string_view system_text) { return Failure{texts::kQuedraUnreadable + std::string(system_text)}; }

// The result is a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The error_code overload makes a missing file a Failure instead of an exception.
Result<std::uintmax_t, Failure> size_of(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return unexpected(reading(error.message()));
  return size;
}

Result<void, Failure> check(std::string_view config_document, std::string_view installer_path) {
  const auto config = json::parse_strict(config_document);
  const auto signed_pointer = nlohmann::json::json_pointer("/plugins/updater/requireSignedVersion");
  // The order of these tests matters: a const document must not be indexed by a key it lacks, so
  // each key is looked for before its value is read. The flag must be the boolean true; the string
  // "true" or the number 1 is refused.
  if (!config || !config->is_object() || !config->contains("version") || !(*config)["version"].is_string() ||
      (*config)["version"].get<std::string>() != kToolVersion || !config->contains(signed_pointer) ||
      (*config)[signed_pointer] != true) {
    return unexpected(refused(texts::kQuedraConfiguration));
  }
  const auto version = (*config)["version"].get<std::string>();

  // The name is checked as bytes before any file is touched.
  const auto slash = installer_path.rfind('/');
  const auto name = slash == std::string_view::npos ? installer_path : installer_path.substr(slash + 1);
  // The whole name must match, so a renamed copy is refused even when its bytes are unchanged.
  if (!base::is_valid_utf8(name) || name != "Parlune_" + version + "_x64-setup.exe") {
    return unexpected(refused(texts::kQuedraInstaller));
  }
  const std::filesystem::path installer{std::string(installer_path)};
  auto installer_size = size_of(installer);
  if (!installer_size) return unexpected(installer_size.error());
  if (*installer_size > kInstallerLimit) return unexpected(refused(texts::kQuedraInstaller));

  const auto key_pointer = nlohmann::json::json_pointer("/plugins/updater/pubkey");
  if (!config->contains(key_pointer) || !(*config)[key_pointer].is_string()) {
    return unexpected(refused(texts::kQuedraConfiguration));
  }
  // The configured key is a whole key file in base64, so it is decoded to text first and parsed
  // after.
  const auto key_file = updates::minisign::decode_base64((*config)[key_pointer].get<std::string>());
  if (!key_file || !base::is_valid_utf8(*key_file)) return unexpected(refused(texts::kQuedraConfiguration));
  const auto key = updates::minisign::read_public_key(*key_file);
  if (!key) return unexpected(refused(texts::kQuedraConfiguration));

  // The suffix goes after the full name, giving "-setup.exe.sig"; it does not replace the
  // extension.
  const std::filesystem::path signature_path{std::string(installer_path) + ".sig"};
  auto signature_size = size_of(signature_path);
  if (!signature_size) return unexpected(signature_size.error());
  if (*signature_size > kSignatureLimit) return unexpected(refused(texts::kQuedraSignature));
  auto signature_text = base::read_at_most(signature_path, kSignatureLimit);
  if (!signature_text) return unexpected(reading(signature_text.error()));
  // The file can grow between the size query and the read, so the length is tested again on the
  // bytes actually held.
  if (signature_text->size() > kSignatureLimit) return unexpected(refused(texts::kQuedraSignature));
  if (!base::is_valid_utf8(*signature_text)) return unexpected(reading(texts::kQuedraSignatureNotUtf8));
  const auto signature_file = updates::minisign::decode_base64(trim(*signature_text));
  if (!signature_file || !base::is_valid_utf8(*signature_file)) return unexpected(refused(texts::kQuedraSignature));
  const auto signature = updates::minisign::read_signature(*signature_file);
  if (!signature) return unexpected(refused(texts::kQuedraSignature));

  auto bytes = base::read_at_most(installer, kInstallerLimit);
  if (!bytes) return unexpected(reading(bytes.error()));
  if (bytes->size() > kInstallerLimit) return unexpected(refused(texts::kQuedraInstaller));
  if (!updates::minisign::verify(*key, *signature, *bytes)) return unexpected(refused(texts::kQuedraSignature));
  // A signature that fits the bytes is not enough: a correctly signed installer of another
  // release, renamed to fit, is refused here.
  if (!updates::minisign::signed_version_matches(signature->trusted_comment, version)) {
    return unexpected(refused(texts::kQuedraSignedVersion));
  }
  return {};
}

}  // namespace

int run_quedra(std::string_view config_document, int argc, const char* const* argv, std::ostream& out,
               std::ostream& err) {
  const auto outcome = argc == 2 ? check(config_document, argv[1]) : unexpected(refused(texts::kQuedraArguments));
  if (!outcome) {
    err << outcome.error().text << '\n';
    return 1;
  }
  // The success line is the verdict: a run that could not write it has not verified.
  out << texts::kQuedraSuccess << '\n' << std::flush;
  return out ? 0 : 1;
}

int run_quedra(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return run_quedra(lib::application_configuration_document(), argc, argv, out, err);
}

}  // namespace parlune::tools
