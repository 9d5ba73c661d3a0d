// Whether a transcript reads as a question the other side is asking, in English
// or Indonesian: the trigger of automatic answers.
#pragma once

#include <string_view>

namespace parlune::session {

// At least two words, and either ending with "?" or (with three words or more)
// opening like a question and not like a statement about oneself.
bool is_question_like(std::string_view text);

// True when the text opens with an acknowledgement ("thanks", "okay", "baik", …).
bool starts_with_acknowledgement(std::string_view text);

}  // namespace parlune::session
