// The tour progress of this run of the program; it lives in memory only.
#pragma once

#include "guide/guide_progress_record.h"
#include "lib/app_handle.h"
#include "rt/guarded.h"

namespace parlune::guide {

struct GuideState {
  rt::Guarded<GuideProgress> progress;  // revision 0, no tour, at the start
};

// Closes the tour as a new revision and announces it (the data wipe's reset).
void reset_guide_progress(GuideState& state, lib::AppHandle& app);

}  // namespace parlune::guide
