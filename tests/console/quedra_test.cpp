// The installer check on releases signed at test time by the minisign CLI with
// the test build's key, through the tool's run function with the embedded or
// an edited configuration.
#include "tools/quedra.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/tool_outcome.h"
#include "lib/app_config.h"
#include "support/release_signing.h"
#include "support/temp_dir.h"

namespace parlune::tools {
namespace {

// Gives each test its own folder. A test first calls release() to write a signed installer, may
// then spoil one part of it, and calls check() to compare the exit code and both output streams
// with what it expects.
class QuedraTest : public ::testing::Test {
 protected:
  // The version in the name has to agree with the configuration and with the signed comment, so a
  // new application version means changing the names and comments in these tests.
  std::filesystem::path installer() { return folder.path() / "Parlune_0.2.51_x64-setup.exe"; }
  // A signed release: the installer and its .sig (Base64 of the .minisig).
  void release(test::SignOptions options = {.trusted_comment = "timestamp:1\tversion:0.2.51"},
               std::size_t size = 2048) {
    test::write_file(installer(), test::random_bytes(size));
    // Signs the file just written, so the installer has to be on disk first.
    const auto minisig = test::sign_file(installer(), options);
    test::write_file(installer().string() + ".sig", test::base64(minisig) + "\n");
  }
  // Without a configuration the overload that takes none runs; otherwise the given text is used.
  Outcome run(std::vector<std::string> args, std::optional<std::string> config = std::nullopt) {
    // The pointers borrow from args, which outlives the call.
    std::vector<const char*> argv{"quedra"};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int code = config ? run_quedra(*config, static_cast<int>(argv.size()), argv.data(), out, err)
                            : run_quedra(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
  }
  Outcome check(std::optional<std::string> config = std::nullopt) { return run({installer().string()}, config); }
  // A failure is exit code 1, nothing on standard output and one line on the error stream.
  static Outcome failure(std::string text) { return {1, "", text + "\n"}; }

  test::TempDir folder;
};

// Compared with the whole output, so rewording a message in the tool breaks these tests.
const std::string kVerified = "Installer signature and signed application version verified.\n";
const std::string kSignature = "Update signature verification failed.";
const std::string kSignedVersion = "The signature does not authenticate this application version.";
const std::string kInstaller = "Installer identity or size is invalid.";
const std::string kConfiguration = "Update signing configuration is incomplete or inconsistent.";

TEST_F(QuedraTest, VerifiesPrehashedLegacyAndVPrefixedReleases) {
  for (const auto& options : {test::SignOptions{.trusted_comment = "timestamp:1\tversion:0.2.51"},
                              test::SignOptions{.trusted_comment = "version:0.2.51", .legacy = true},
                              test::SignOptions{.trusted_comment = "file:x\tversion:v0.2.51"}}) {
    release(options);
    EXPECT_EQ(check(), (Outcome{0, kVerified, ""})) << options.trusted_comment;
  }
  // Surrounding white space around the Base64 is accepted.
  test::write_file(installer().string() + ".sig", "  \n" + test::read_file(installer().string() + ".sig") + "  ");
  EXPECT_EQ(check(), (Outcome{0, kVerified, ""}));
}

TEST_F(QuedraTest, FailsWhenItsVerdictCannotBeWritten) {
  release();
  const std::string path = installer().string();
  const char* argv[] = {"quedra", path.c_str()};
  std::ostringstream out, err;
  // Each write to a stream in this state fails, so even a properly signed release has to end with
  // 1.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(run_quedra(2, argv, out, err), 1);
}

TEST_F(QuedraTest, RefusesArgumentsNamesAndSizes) {
  EXPECT_EQ(run({}), failure("Pass exactly one installer path."));
  EXPECT_EQ(run({"a", "b"}), failure("Pass exactly one installer path."));
  for (const char* name :
       {"Parlune_0.2.52_x64-setup.exe", "parlune_0.2.51_x64-setup.exe", "XParlune_0.2.51_x64-setup.exe",
        "Parlune_0.2.51_x64-setup.exe/", "Parlune_0.2.51_x64-setup.\xff"}) {
    // None of them exists: the name alone decides, before any file access.
    EXPECT_EQ(run({(folder.path() / name).string()}), failure(kInstaller)) << name;
  }
  // One byte more than 25 MiB (25 * 1024 * 1024 = 26214400). The file is properly signed, so its
  // size is what gets it refused.
  release({.trusted_comment = "version:0.2.51"}, 26214401);
  EXPECT_EQ(check(), failure(kInstaller));
  // The name is right, so the check gets as far as the files and reports the system's error.
  EXPECT_EQ(run({(folder.path() / "missing" / "Parlune_0.2.51_x64-setup.exe").string()}),
            failure("Could not read the release files: No such file or directory"));
}

TEST_F(QuedraTest, RefusesSignatureFilesAndSignatures) {
  release();
  const auto sig = installer().string() + ".sig";
  const auto good = test::read_file(sig);
  std::filesystem::remove(sig);
  EXPECT_EQ(check(), failure("Could not read the release files: No such file or directory"));
  // Spaces around the Base64 are accepted, so only the length counts here: 8193 bytes are refused,
  // while 8192 below still pass.
  test::write_file(sig, good + std::string(8193 - good.size(), ' '));
  EXPECT_EQ(check(), failure(kSignature));
  test::write_file(sig, good + std::string(8192 - good.size(), ' '));
  EXPECT_EQ(check(), (Outcome{0, kVerified, ""}));
  test::write_file(sig, "not base64");
  EXPECT_EQ(check(), failure(kSignature));
  // Bytes that are not UTF-8 are reported as a reading error, unlike readable text that is not
  // Base64.
  test::write_file(sig, "\xff\xfe");
  EXPECT_EQ(check(), failure("Could not read the release files: invalid UTF-8 in the signature file"));

  // Puts the good signature back, so that the one flipped bit in the installer is the only thing
  // wrong.
  test::write_file(sig, good);
  auto bytes = test::read_file(installer());
  bytes[10] ^= 1;
  test::write_file(installer(), bytes);
  EXPECT_EQ(check(), failure(kSignature));

  const auto other = test::make_key_pair(folder.path() / "other");
  // The comment names the right version, so the foreign key alone causes the refusal.
  release({.trusted_comment = "version:0.2.51", .secret_key = other.secret_file});
  EXPECT_EQ(check(), failure(kSignature));
  for (const char* comment :
       {"timestamp:1\tfile:Parlune_0.2.51_x64-setup.exe", "version:0.2.52", "version:0.2.51-rc.1"}) {
    // These signatures are genuine, hence the different message: the signed comment has no
    // version, another version or a pre-release of the right one.
    release({.trusted_comment = comment});
    EXPECT_EQ(check(), failure(kSignedVersion)) << comment;
  }
}

TEST_F(QuedraTest, RefusesAnInconsistentConfiguration) {
  release();
  const auto document = nlohmann::json::parse(lib::application_configuration_document());
  // Edits a copy, so each configuration below differs from the embedded one in a single place.
  auto edited = [&](const char* pointer, nlohmann::json value) {
    auto config = document;
    config[nlohmann::json::json_pointer(pointer)] = std::move(value);
    return config.dump();
  };
  // The unedited document passes after parsing and dumping, so the refusals below come from the
  // edits.
  EXPECT_EQ(check(document.dump()), (Outcome{0, kVerified, ""}));
  // The pubkey edits are text that is not Base64, a number instead of a string, and a key file
  // whose key line decodes to just two bytes. The last document repeats a key, with the same value
  // both times.
  for (const auto& config : {edited("/version", "0.2.52"), edited("/plugins/updater/requireSignedVersion", false),
                             edited("/plugins/updater/pubkey", "not base64"), edited("/plugins/updater/pubkey", 5),
                             edited("/plugins/updater/pubkey", test::base64("untrusted comment: x\nRWQ=\n")),
                             std::string("{\"version\":\"0.2.51\",\"version\":\"0.2.51\"}")}) {
    EXPECT_EQ(check(config), failure(kConfiguration)) << config.substr(0, 80);
  }
}

}  // namespace
}  // namespace parlune::tools
