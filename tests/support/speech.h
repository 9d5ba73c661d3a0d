// Real speech for audio tests: espeak-ng speaks a text and sox converts it to
// the rate and channel count a device would use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace parlune::test {

// Runs a program directly (no shell); true when it exits with status 0.
bool run_program(const std::vector<std::string>& argv);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the spoken text as a 16-bit WAV file at `rate` with `channels`.
bool speak_to_wav(const std::string& text, const std::filesystem::path& wav, std::uint32_t rate,
                  std::uint16_t channels);

// The spoken text as interleaved 16-bit samples; empty when the tools failed.
std::vector<std::int16_t> spoken_samples(const std::string& text, std::uint32_t rate, std::uint16_t channels);

}  // namespace parlune::test
