/*
 * Builds a JSON object of two facts, asking the host anew each call.
 */
#include "platform/platform_facts.h"

namespace parlune::platform {

nlohmann::ordered_json platform_facts(const WindowHost& windows) {
  return {{"words", kPlatformWordsColumn}, {"captureProtection", windows.can_exclude_from_capture()}};
}

}  // namespace parlune::platform
