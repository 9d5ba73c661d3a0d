/*
 * Decides whether a transcript is kept: filter_transcript trims the text and then applies its
 * checks in order. Filler sounds and runs of repeated words are dropped whatever the duration or
 * confidence, while stock phrases are dropped only from a weak segment, since real speech contains
 * them too. The helpers keep no state and work on views of the caller's text. A dropped transcript
 * is an empty string, not an error.
 */
#include "ai/stt/filter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "base/unicode_text.h"

namespace parlune::ai::stt {

namespace {

constexpr std::array<std::string_view, 10> kFillerWords = {"uh", "um", "ah",  "er",     "hmm",
                                                           "eh", "oh", "mhm", "uh-huh", "huh"};

// Compared with the normalised form.
constexpr std::array<std::string_view, 17> kBlockedPhrases = {
    "thank you for watching",
    "thanks for watching",
    "thank you for listening",
    "thanks for listening",
    "subtitles by",
    "subtitles by the amara.org community",
    "translated by",
    "transcribed by",
    "like and subscribe",
    "please subscribe",
    "subscribe",
    "thank you",
    "thanks",
    "you",
    "bye",
    "goodbye",
    "mbc",
};

// Normalising would strip their brackets, so these are compared with the text
// only trimmed and lower-cased.
constexpr std::array<std::string_view, 8> kBlockedTags = {
    "[music]", "[applause]", "[laughter]", "[silence]", "(music)", "(applause)", "(laughter)", "(silence)",
};

// The trailing space demands something after the phrase. Normalised text has no space at its end,
// so a bare "subtitles by" can match only through its own entry in kBlockedPhrases.
constexpr std::array<std::string_view, 3> kBlockedPrefixes = {"subtitles by ", "translated by ", "transcribed by "};

constexpr std::size_t kRepeatCount = 3;
// Longer runs pass: a sentence of five different words said three times is kept.
constexpr std::size_t kLongestRepeatedRun = 4;

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The four ranges leave out digits, letters and space. Bytes of multi-byte UTF-8 characters fall
// outside them whether char is signed or not, so trimming by bytes cannot cut into such a
// character.
bool is_ascii_punctuation(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

std::string_view trim_ascii_punctuation(std::string_view text) {
  while (!text.empty() && is_ascii_punctuation(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_punctuation(text.back())) text.remove_suffix(1);
  return text;
}

// Space is trimmed again after the punctuation because removing a mark can expose it: " (Uh )"
// becomes "(Uh )", then "Uh ", then "Uh" and finally "uh".
std::string normalize_transcript(std::string_view text) {
  return base::to_lower_full(base::trim_unicode_space(trim_ascii_punctuation(base::trim_unicode_space(text))));
}

// Text made of punctuation alone, such as "...", normalises to empty and counts as filler.
bool is_filler_only(std::string_view text) {
  const std::string normalized = normalize_transcript(text);
  return normalized.empty() || contains(kFillerWords, normalized);
}

// The returned views point into `storage`, so the caller must keep it alive and unchanged for as
// long as it uses the words.
std::vector<std::string_view> split_words(std::string_view text, std::string& storage) {
  storage = base::collapse_unicode_space(text);
  std::vector<std::string_view> words;
  std::string_view rest = storage;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    words.push_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return words;
}

bool ascii_case_equal(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool same_run(const std::vector<std::string_view>& words, std::size_t first, std::size_t second, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!ascii_case_equal(words[first + i], words[second + i])) return false;
  }
  return true;
}

// A run of 1 to 4 words that occurs k times directly one after the other.
bool has_repeated_ngram(std::string_view text, std::size_t k) {
  std::string storage;
  const auto words = split_words(text, storage);
  const std::size_t w = words.size();
  if (w < k) return false;
  for (std::size_t n = 1; n <= kLongestRepeatedRun; ++n) {
    if (w < k * n) continue;
    // The bound keeps the last copy inside the list: with 7 words, runs of 2 and k = 3, s takes
    // only 0 and 1. One hit anywhere drops the whole text, so "it was very very very good" is
    // lost.
    for (std::size_t s = 0; s + k * n <= w; ++s) {
      bool repeated = true;
      for (std::size_t copy = 1; copy < k && repeated; ++copy) repeated = same_run(words, s, s + copy * n, n);
      if (repeated) return true;
    }
  }
  return false;
}

bool is_blocklisted(std::string_view text) {
  const std::string normalized = normalize_transcript(text);
  if (normalized.empty()) return false;
  if (contains(kBlockedPhrases, normalized)) return true;
  if (contains(kBlockedTags, base::to_lower_full(base::trim_unicode_space(text)))) return true;
  return std::any_of(kBlockedPrefixes.begin(), kBlockedPrefixes.end(),
                     [&](std::string_view prefix) { return normalized.starts_with(prefix); });
}

std::string figure_text(std::optional<float> value) { return value ? std::to_string(*value) : "none"; }

}  // namespace

std::string filter_transcript(std::string_view text, std::uint32_t duration_ms, std::optional<float> avg_logprob,
                              std::optional<float> no_speech_prob) {
  const std::string_view trimmed = base::trim_unicode_space(text);
  if (trimmed.empty() || is_filler_only(trimmed)) return {};
  if (has_repeated_ngram(trimmed, kRepeatCount)) {
    spdlog::debug("STT transcript dropped: n-gram repetition detected");
    return {};
  }
  // One sign is enough, and a figure that is missing is no sign. The comparisons are strict:
  // "thank you" is dropped at 1999 ms but kept at 2000 ms when neither figure is given.
  const bool weak =
      (avg_logprob && *avg_logprob < -1.0F) || duration_ms < 2000 || (no_speech_prob && *no_speech_prob > 0.6F);
  if (weak && is_blocklisted(trimmed)) {
    spdlog::debug(
        "STT transcript dropped: blocklisted phrase on short/low-confidence segment duration_ms={} avg_logprob={} "
        "no_speech_prob={}",
        duration_ms, figure_text(avg_logprob), figure_text(no_speech_prob));
    return {};
  }
  return std::string(trimmed);
}

}  // namespace parlune::ai::stt
