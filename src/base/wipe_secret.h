// Overwrites memory that held a key before it is freed, so no copy of the key
// stays behind in the heap (the compiler may not drop these writes).
#pragma once

#include <cstddef>
#include <string>

namespace parlune::base {

void wipe_secret(char* data, std::size_t size);
// The whole buffer, not only the text, then the string is left empty.
void wipe_secret(std::string& text);

// Wipes the string when the scope ends, on every path.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::string& text) : text_(text) {}
  ~WipeOnExit() { wipe_secret(text_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  std::string& text_;
};

}  // namespace parlune::base
