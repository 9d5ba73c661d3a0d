#include "local_stt/model_verification.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/tiny_whisper_model.h"

namespace parlune::local_stt {
namespace {

class ModelVerification : public ::testing::Test {
 protected:
  test::TempDir folder;
  ScopedModelCatalog catalog{test::tiny_model_catalog()};
  // Built from folder, so it has to stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path file = folder.path() / "ggml-tiny-q5_1.bin";
};

TEST_F(ModelVerification, AcceptsTheExactFile) {
  test::write_file(file, test::tiny_whisper_model_bytes());
  EXPECT_TRUE(verify_model_file(file, LocalWhisperModel::tiny));
}

TEST_F(ModelVerification, RefusesMissingShortAndChangedFiles) {
  const auto refusal = [&] { return verify_model_file(file, LocalWhisperModel::tiny).error(); };
  EXPECT_EQ(refusal(), ai::ProviderError::bad_response(
                           "Model lokal belum diunduh. Buka Audio \u2192 Transkripsi \u2192 Unduh model."));
  // A directory at the model's path gets the same answer as no file at all; it is removed again so
  // that a regular file can be written there.
  std::filesystem::create_directory(file);
  EXPECT_EQ(refusal().message, "Model lokal belum diunduh. Buka Audio \u2192 Transkripsi \u2192 Unduh model.");
  std::filesystem::remove(file);

  std::string bytes = test::tiny_whisper_model_bytes();
  test::write_file(file, bytes.substr(0, bytes.size() - 1));
  EXPECT_EQ(refusal(), ai::ProviderError::bad_response("Model lokal tidak lengkap. Unduh ulang."));
  // Flipping one bit keeps the length right, so the size check passes and only the checksum can
  // tell the difference.
  bytes[bytes.size() / 2] ^= 0x01;
  test::write_file(file, bytes);
  EXPECT_EQ(refusal(), ai::ProviderError::bad_response("Checksum model Whisper tidak cocok. Unduh ulang."));
}

TEST_F(ModelVerification, ChecksAgainstTheModelAsked) {
  test::write_file(file, test::tiny_whisper_model_bytes());
  EXPECT_EQ(verify_model_file(file, LocalWhisperModel::base).error().message,
            "Model lokal tidak lengkap. Unduh ulang.");
}

}  // namespace
}  // namespace parlune::local_stt
