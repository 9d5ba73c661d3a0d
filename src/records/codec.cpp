/*
 * Words the faults found while decoding JSON into records and finally ties them to a place in the
 * source text. The fault builders fill a shared Failure and return false, which the templated
 * decoders pass upwards, adding one path step per level as they unwind. Once the outermost decoder
 * has given up, the path is turned round and looked up in the text to form the position suffix.
 */
#include "records/codec.h"

namespace parlune::records::detail {
namespace {

// What the input held, in the reader's words; string values are never quoted.
std::string describe(const nlohmann::json& value) {
  using nlohmann::json;
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // nlohmann::json stores a parsed non-negative integer as unsigned and a negative one as
    // signed, so a plain 5 arrives here and -5 in the case above.
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: {
      std::string text = "floating point `";
      parlune::json::append_double(text, value.get<double>());
      return text + "`";
    }
    case json::value_t::string: return "string";
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    // Neither kind can be written in JSON text, so both get the neutral word below.
    case json::value_t::binary:
    case json::value_t::discarded: break;
  }
  return "value";
}

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  const auto quoted = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += quoted(names[i]);
  }
  return text;
}

bool fail(Failure& failure, std::string message, json::Spot spot) {
  // Message and spot are overwritten while the path is left alone, since the steps belong to the
  // callers.
  failure.message = std::move(message);
  failure.spot = spot;
  return false;
}

}  // namespace

bool fail_type(Failure& failure, const nlohmann::json& value, std::string_view expected) {
  return fail(failure, "invalid type: " + describe(value) + ", expected " + std::string(expected), json::Spot::value);
}

bool fail_value(Failure& failure, const nlohmann::json& value, std::string_view expected) {
  return fail(failure, "invalid value: " + describe(value) + ", expected " + std::string(expected), json::Spot::value);
}

bool fail_unknown_field(Failure& failure, const std::string& key, std::span<const std::string_view> fields) {
  // The step is added here because the unknown key matches no field, so no field decoder would add
  // it while unwinding.
  failure.path.emplace_back(key);
  return fail(failure, "unknown field `" + key + "`, expected " + one_of(fields), json::Spot::key);
}

bool fail_unknown_variant(Failure& failure, std::string_view text, std::span<const std::string_view> variants) {
  return fail(failure, "unknown variant `" + std::string(text) + "`, expected " + one_of(variants), json::Spot::value);
}

bool fail_missing_field(Failure& failure, std::string_view key) {
  // An absent key has no place of its own, so the fault is put at the end of the object that lacks
  // it.
  return fail(failure, "missing field `" + std::string(key) + "`", json::Spot::end);
}

bool fail_length(Failure& failure, std::size_t given, std::string_view record, std::size_t fields) {
  // Two values too many for a record of one field read "invalid length 3, expected struct X with 1
  // element".
  return fail(failure,
              "invalid length " + std::to_string(given) + ", expected struct " + std::string(record) + " with " +
                  std::to_string(fields) + (fields == 1 ? " element" : " elements"),
              json::Spot::end);
}

DecodeError placed(const Failure& failure, std::string_view text) {
  // Steps were collected innermost first, but the lookup starts at the root. For a fault at the
  // second element under key a, the stored order 1, a becomes a, 1.
  const std::vector<json::PathStep> path(failure.path.rbegin(), failure.path.rend());
  return DecodeError{failure.message + json::position_suffix(text, json::locate(text, path, failure.spot))};
}

}  // namespace parlune::records::detail
