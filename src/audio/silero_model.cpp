#include "audio/silero_model.h"

// The build passes the model's path; the assembler copies its bytes into
// read-only data, so the program needs no model file beside it.
asm(".pushsection .rodata\n"
    ".balign 64\n"
    "parlune_silero_model_begin:\n"
    ".incbin \"" PARLUNE_SILERO_MODEL_PATH
    "\"\n"
    "parlune_silero_model_end:\n"
    ".popsection\n");

extern "C" const std::byte parlune_silero_model_begin[];
extern "C" const std::byte parlune_silero_model_end[];

namespace parlune::audio {

std::span<const std::byte> silero_model_bytes() { return {parlune_silero_model_begin, parlune_silero_model_end}; }

}  // namespace parlune::audio
