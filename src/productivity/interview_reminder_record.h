// The reminder setting of one interview plan, and one reminder found due as
// the scheduler hands it to the notification and to the pages.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace parlune::productivity {

struct InterviewReminder {
  std::string planId;
  bool enabled = false;
  std::uint32_t minutesBefore = 0;  // lead time; the command accepts 5, 10, 15, 30 or 60

  bool operator==(const InterviewReminder&) const = default;
};
PARLUNE_RECORD(InterviewReminder, planId, enabled, minutesBefore)

struct ScheduledReminder {
  std::string planId;
  std::string title;             // the plan's title
  std::int64_t scheduledAt = 0;  // the plan's start, Unix milliseconds
  std::uint32_t minutesBefore = 0;
  bool nativeSent = false;  // set by the scheduler once it has tried the notification

  bool operator==(const ScheduledReminder&) const = default;
};
PARLUNE_RECORD(ScheduledReminder, planId, title, scheduledAt, minutesBefore, nativeSent)

}  // namespace parlune::productivity
