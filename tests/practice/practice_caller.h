// The practice window as the caller of the room's commands, which refuse any other.
#pragma once

#include "platform/page_call.h"

namespace parlune::practice {

inline const platform::CallingWindow kPractice{"practice"};

}  // namespace parlune::practice
