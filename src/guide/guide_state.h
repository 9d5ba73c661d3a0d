// The tour progress of this run of the program; it lives in memory only.
#pragma once

#include "guide/guide_progress.h"
#include "rt/guarded.h"

namespace parlune::guide {

struct GuideState {
  rt::Guarded<GuideProgress> progress;  // revision 0, no tour, at the start
};

}  // namespace parlune::guide
