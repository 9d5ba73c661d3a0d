// A record's JSON form as an event payload, keeping the record's key order.
#pragma once

#include <nlohmann/json.hpp>

#include "records/codec.h"

namespace parlune::lib {

template <class T>
nlohmann::ordered_json event_payload(const T& value) {
  return nlohmann::ordered_json::parse(records::to_json_text(value));
}

}  // namespace parlune::lib
