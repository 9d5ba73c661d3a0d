// How a record declares its JSON form: PARLUNE_RECORD lists the fields in wire
// order (member names are the keys), and an optional json_rules overload beside
// the record gives its defaults and its handling of unknown keys.
#pragma once

#include <array>
#include <string_view>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

// At namespace scope, after the struct. Every member listed is a field.
#define PARLUNE_RECORD(Type, ...)                \
  BOOST_DESCRIBE_STRUCT(Type, (), (__VA_ARGS__)) \
  [[maybe_unused]] constexpr std::string_view json_record_name(const Type*) { return #Type; }

// At namespace scope, after the enum class. The enumerator names are the
// variant names, in variant order.
#define PARLUNE_ENUM(Type, ...) BOOST_DESCRIBE_ENUM(Type, __VA_ARGS__)

namespace parlune::records {

// A record's deviations from "every key required, unknown keys dropped".
// Defaults are the values of a value-initialised record (its member
// initialisers). Found by argument-dependent lookup:
//   constexpr records::Rules json_rules(const MyRecord*) { return {...}; }
struct Rules {
  bool whole_default = false;                   // any absent key takes its default
  bool refuse_unknown = false;                  // an unknown key fails the decode
  std::array<std::string_view, 8> defaulted{};  // keys that take their default when absent

  constexpr bool has_default(std::string_view key) const {
    if (whole_default) return true;
    for (std::string_view name : defaulted) {
      if (!name.empty() && name == key) return true;
    }
    return false;
  }
};

constexpr Rules json_rules(const void*) { return {}; }

}  // namespace parlune::records
