// A record as an in-memory value that keeps its keys in declaration order, for
// event payloads, whose key order is part of the wire form.
#pragma once

#include <nlohmann/json.hpp>

#include "records/codec.h"

namespace parlune::records {

template <class T>
nlohmann::ordered_json to_ordered_value(const T& value) {
  return nlohmann::ordered_json::parse(to_json_text(value));
}

}  // namespace parlune::records
