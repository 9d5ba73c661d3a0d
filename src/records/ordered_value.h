// A record as an in-memory value that keeps its keys in declaration order, for
// event payloads, whose key order is part of the wire form. Floats are their
// shortest 32-bit form, a whole number without a fraction ("2"), and null when
// not finite.
#pragma once

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "records/codec.h"

namespace parlune::records {

namespace detail {

inline nlohmann::ordered_json ordered_number(double value) {
  if (!std::isfinite(value)) return nullptr;
  if (value == std::trunc(value) && std::fabs(value) < 9.0e15) return static_cast<std::int64_t>(value);
  return value;
}

template <class T>
nlohmann::ordered_json to_ordered(const T& value) {
  if constexpr (std::is_same_v<T, bool> || Integer<T> || std::is_same_v<T, std::string>) {
    return nlohmann::ordered_json(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return ordered_number(std::isfinite(value) ? json::float_value(value) : static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, double>) {
    return ordered_number(value);
  } else if constexpr (Enum<T>) {
    return std::string(variant_name(value));
  } else if constexpr (is_optional<T>::value) {
    if (!value) return nullptr;
    return to_ordered(*value);
  } else if constexpr (is_vector<T>::value) {
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    for (const auto& element : value) elements.push_back(to_ordered(element));
    return elements;
  } else if constexpr (SelfWriting<T>) {
    json::Writer writer;
    write_record_json(writer, value);
    return nlohmann::ordered_json::parse(writer.take());
  } else if constexpr (Record<T>) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    boost::mp11::mp_for_each<Members<T>>([&](auto member) { object[member.name] = to_ordered(value.*member.pointer); });
    return object;
  } else {
    static_assert(kUnsupported<T>, "type has no JSON form");
  }
}

}  // namespace detail

template <class T>
nlohmann::ordered_json to_ordered_value(const T& value) {
  return detail::to_ordered(value);
}

}  // namespace parlune::records
