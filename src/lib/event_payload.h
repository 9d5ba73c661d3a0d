// A record's JSON form as an event payload, keeping the record's key order.
#pragma once

#include <nlohmann/json.hpp>

#include "records/ordered_value.h"

namespace parlune::lib {

template <class T>
nlohmann::ordered_json event_payload(const T& value) {
  return records::to_ordered_value(value);
}

}  // namespace parlune::lib
