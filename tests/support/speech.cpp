/*
 * Turns text into audio by running external programs in sequence, each step starting only if the
 * one before succeeded. The samples come from a headerless copy of the WAV file, so no WAV parsing
 * is needed here.
 */
#include "support/speech.h"

#include <fstream>
#include <iterator>

#include "support/process.h"
#include "support/temp_dir.h"

namespace parlune::test {

bool speak_to_wav(const std::string& text, const std::filesystem::path& wav, std::uint32_t rate,
                  std::uint16_t channels) {
  // The unconverted speech stays beside the target file; the caller's folder has to clean it up.
  const auto spoken = wav.string() + ".espeak.wav";
  return run_program({"espeak-ng", "-w", spoken, text}) &&
         run_program({"sox", spoken, "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", "-e",
                      "signed-integer", wav.string()});
}

std::vector<std::int16_t> spoken_samples(const std::string& text, std::uint32_t rate, std::uint16_t channels) {
  TempDir dir;
  const auto wav = dir.path() / "speech.wav";
  const auto raw = dir.path() / "speech.raw";
  if (!speak_to_wav(text, wav, rate, channels) || !run_program({"sox", wav.string(), "-t", "raw", raw.string()})) {
    return {};
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Low byte first: 0x34 0x12 gives 0x1234. The unsigned casts stop a low byte such as 0xFF from
    // sign-extending over the high one.
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

}  // namespace parlune::test
