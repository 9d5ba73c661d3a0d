// The sizes of the local speech-to-text model.
#pragma once

#include "records/record.h"

namespace parlune::local_stt {

enum class LocalWhisperModel { tiny, base, small };
PARLUNE_ENUM(LocalWhisperModel, tiny, base, small)

}  // namespace parlune::local_stt
