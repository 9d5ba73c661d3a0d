// The order of a live answer's copilot events, without the ones the audio
// thread sends on its own clock (metrics, meter, voice status), which may fall
// between any two of them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace parlune::test {

template <class Events>
std::vector<std::string> answer_path_types(const Events& events) {
  std::vector<std::string> types;
  for (const auto& event : events) {
    const std::string type = event["type"];
    if (type != "sessionMetrics" && type != "audioMeter" && type != "vadStatus") types.push_back(type);
  }
  return types;
}

// Where the first event of `type` stands in `types`; types.size() when none does.
inline std::ptrdiff_t index_in(const std::vector<std::string>& types, const std::string& type) {
  return std::find(types.begin(), types.end(), type) - types.begin();
}

}  // namespace parlune::test
