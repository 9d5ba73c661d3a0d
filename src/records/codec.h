// The one generic reader and writer of record JSON forms, driven by the
// declarations of records/record.h. No record has parsing code of its own.
//
//   from_json_text<T>(text)  stored text, service bodies, AI replies (strict reader)
//   from_value<T>(value)     an in-memory value, e.g. one command argument
//   to_json_text<T>(value)   compact text, keys in declaration order
//   to_value<T>(value)       an in-memory value (its objects keep keys sorted)
//
// A failed decode never yields a partial record; the error carries the
// reader's message (with " at line L column C" on the text path).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/integral.hpp>
#include <nlohmann/json.hpp>

#include "base/result.h"
#include "json/strict.h"
#include "json/writer.h"
#include "records/record.h"

namespace parlune::records {

using DecodeError = json::ReadError;

namespace detail {

// The general case says no and the specialization below says yes. It matches the bare type only,
// so a reference or const must be removed before asking.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// The allocator is a parameter too, so vectors with a custom allocator are recognised.
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

// Needs a Boost.Describe description. std::string is a class as well but has none, so it does not
// count as a record.
template <class T>
concept Record = std::is_class_v<T> && boost::describe::has_describe_members<T>::value;

// An enum without a description matches no branch of the decoder and stops the build there.
template <class T>
concept Enum = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

// bool is an integral type in C++, so it is excluded by hand; otherwise true and false would be
// range-checked as numbers.
template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// A type outside the records that writes its own form, through a
// write_record_json(json::Writer&, const T&) found by argument-dependent lookup.
template <class T>
concept SelfWriting = requires(json::Writer& writer, const T& value) {
  // Only encode looks at this concept. Decoding and to_in_memory have no branch for it, so a type
  // that is merely self-writing can be written as text but not read back here.
  write_record_json(writer, value);
};

// False for every type, yet dependent on T, so the static_assert using it fires only when that
// branch is really instantiated.
template <class T>
inline constexpr bool kUnsupported = false;

// Public data members of the class itself, in the order of its description. Private and inherited
// ones are not selected, so they are neither read nor written.
template <Record T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public>;

template <Record T>
inline constexpr std::size_t kFieldCount = boost::mp11::mp_size<Members<T>>::value;

// Position i here is the same field as position i in Members; the decoders use one index for both.
template <Record T>
constexpr std::array<std::string_view, kFieldCount<T>> field_names() {
  std::array<std::string_view, kFieldCount<T>> names{};
  std::size_t i = 0;
  boost::mp11::mp_for_each<Members<T>>([&](auto member) { names[i++] = member.name; });
  return names;
}

template <Record T>
inline constexpr auto kFieldNames = field_names<T>();

// The null pointer only carries the type that picks the json_rules overload, so no T has to be
// built. The result is used in constant expressions, so json_rules must be constexpr.
template <Record T>
constexpr Rules rules_of() {
  return json_rules(static_cast<const T*>(nullptr));
}

// Compares the defaulted names with the real fields, skipping empty entries. decode_record asserts
// the result, so renaming a field without its rule breaks the build instead of silently making the
// field required.
template <Record T>
constexpr bool defaults_name_fields() {
  for (std::string_view name : rules_of<T>().defaulted) {
    if (!name.empty() && std::find(kFieldNames<T>.begin(), kFieldNames<T>.end(), name) == kFieldNames<T>.end()) {
      return false;
    }
  }
  return true;
}

template <Enum E>
constexpr auto variant_names() {
  using Variants = boost::describe::describe_enumerators<E>;
  std::array<std::string_view, boost::mp11::mp_size<Variants>::value> names{};
  std::size_t i = 0;
  boost::mp11::mp_for_each<Variants>([&](auto variant) { names[i++] = variant.name; });
  return names;
}

template <Enum E>
inline constexpr auto kVariantNames = variant_names<E>();

// The type of out.*pointer is an lvalue reference, for which is_optional would answer false; this
// strips it down to the declared field type.
template <class T>
using MemberType = std::remove_cvref_t<T>;

// A decode fault: the message, and where it sits relative to the value being
// decoded (steps are appended while unwinding, innermost first).
struct Failure {
  std::string message;
  std::vector<json::PathStep> path;
  json::Spot spot = json::Spot::value;
};

// The fault builders; each returns false so that decoders can `return fail...`.
bool fail_type(Failure& failure, const nlohmann::json& value, std::string_view expected);
bool fail_value(Failure& failure, const nlohmann::json& value, std::string_view expected);
bool fail_unknown_field(Failure& failure, const std::string& key, std::span<const std::string_view> fields);
bool fail_unknown_variant(Failure& failure, std::string_view text, std::span<const std::string_view> variants);
bool fail_missing_field(Failure& failure, std::string_view key);
bool fail_length(Failure& failure, std::size_t given, std::string_view record, std::size_t fields);
// Used on the text path only, since a position can be worked out only against the text that was
// parsed.
DecodeError placed(const Failure& failure, std::string_view text);

// Gives names such as i64 for a signed eight-byte type and u8 for an unsigned one-byte type.
template <Integer I>
std::string integer_name() {
  // Appended, not `operator+` on a temporary, where GCC 12 warns of an overlap (-Wrestrict) that is not there.
  std::string name(std::is_signed_v<I> ? "i" : "u");
  name += std::to_string(sizeof(I) * 8);
  return name;
}

template <Record T>
std::string struct_name() {
  return "struct " + std::string(json_record_name(static_cast<const T*>(nullptr)));
}

// Declared ahead because the record decoders call it for their fields while it calls them for
// nested records.
template <class T>
bool decode(const nlohmann::json& value, T& out, Failure& failure);

template <Integer I>
bool decode_integer(const nlohmann::json& value, I& out, Failure& failure) {
  using nlohmann::json;
  // Both integer kinds are handled because the sign and origin of a number decide which is stored:
  // parsed 5 is unsigned, -5 is signed, and a value built from a C++ int is signed even when
  // positive.
  if (value.type() == json::value_t::number_unsigned) {
    const auto number = value.get<std::uint64_t>();
    // Compares without sign conversion, so nothing wraps: 300 for a one-byte unsigned field is
    // refused as an invalid value, as is -1 in the branch below.
    if (!std::in_range<I>(number)) return fail_value(failure, value, integer_name<I>());
    out = static_cast<I>(number);
    return true;
  }
  if (value.type() == json::value_t::number_integer) {
    const auto number = value.get<std::int64_t>();
    if (!std::in_range<I>(number)) return fail_value(failure, value, integer_name<I>());
    out = static_cast<I>(number);
    return true;
  }
  // Floating point numbers end here too, so 3.0 is a wrong type for an integer field, not a 3.
  return fail_type(failure, value, integer_name<I>());
}

// Names must match exactly, including case. The loop over the enumerators cannot be left early, so
// the flag turns the remaining rounds into no-ops. Without a match, out keeps its value.
template <Enum E>
bool match_variant(std::string_view text, E& out, Failure& failure) {
  bool matched = false;
  boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto variant) {
    if (!matched && text == variant.name) {
      out = variant.value;
      matched = true;
    }
  });
  return matched || fail_unknown_variant(failure, text, kVariantNames<E>);
}

// A bare variant name, or a one-key object naming the variant and holding null.
template <Enum E>
bool decode_enum(const nlohmann::json& value, E& out, Failure& failure) {
  if (value.is_string()) return match_variant(value.get_ref<const std::string&>(), out, failure);
  if (!value.is_object()) return fail_type(failure, value, "string or map");
  const auto& object = value.get_ref<const nlohmann::json::object_t&>();
  // Both {} and an object with two keys are refused, so begin() below has an entry to point at.
  if (object.size() != 1) return fail_value(failure, value, "map with a single key");
  const auto& [name, payload] = *object.begin();
  if (!match_variant(name, out, failure)) {
    // match_variant marks the value as the faulty spot, which is right for a bare string; here the
    // name is a key, so the spot is moved.
    failure.spot = json::Spot::key;
    failure.path.emplace_back(name);
    return false;
  }
  // {"a":null} means the same as "a", while {"a":1} is refused with "expected unit".
  if (!payload.is_null()) {
    fail_type(failure, payload, "unit");
    failure.path.emplace_back(name);
    return false;
  }
  return true;
}

template <Record T>
bool decode_object(const nlohmann::json::object_t& object, T& out, Failure& failure) {
  constexpr auto& names = kFieldNames<T>;
  if constexpr (rules_of<T>().refuse_unknown) {
    // Runs before any field is decoded, so an unknown key is reported ahead of a bad value. The
    // object is a sorted map, so of several unknown keys the first in sort order is named, not the
    // first in the text.
    for (const auto& entry : object) {
      if (std::find(names.begin(), names.end(), entry.first) == names.end()) {
        return fail_unknown_field(failure, entry.first, names);
      }
    }
  }
  // The field count serves as "nothing missing", since no field has that index.
  std::size_t first_missing = names.size();
  bool ok = true;
  boost::mp11::mp_for_each<boost::mp11::mp_iota_c<kFieldCount<T>>>([&](auto index) {
    constexpr std::size_t kIndex = decltype(index)::value;
    using Member = boost::mp11::mp_at_c<Members<T>, kIndex>;
    using Field = MemberType<decltype(out.*Member::pointer)>;
    // mp_for_each visits every field regardless, so after a failure the rest are skipped here to
    // keep the first fault intact.
    if (!ok) return;
    const auto found = object.find(names[kIndex]);
    if (found == object.end()) {
      // An absent optional field is none; an absent defaulted field keeps its default.
      if constexpr (!is_optional<Field>::value && !rules_of<T>().has_default(names[kIndex])) {
        first_missing = std::min(first_missing, kIndex);
      }
      return;
    }
    if (!decode(found->second, out.*Member::pointer, failure)) {
      // Added after the nested call has failed, so inner steps are already in the path and this
      // one follows them.
      failure.path.emplace_back(found->first);
      ok = false;
    }
  });
  if (!ok) return false;
  // Checked after all present fields, so a wrong value is reported before an absent field, and of
  // several absent ones the first declared is named.
  if (first_missing < names.size()) return fail_missing_field(failure, names[first_missing]);
  return true;
}

// The array form: field values in declaration order; trailing fields may be
// left out only where they have a default.
template <Record T>
bool decode_elements(const nlohmann::json::array_t& elements, T& out, Failure& failure) {
  constexpr auto& names = kFieldNames<T>;
  bool ok = true;
  boost::mp11::mp_for_each<boost::mp11::mp_iota_c<kFieldCount<T>>>([&](auto index) {
    constexpr std::size_t kIndex = decltype(index)::value;
    using Member = boost::mp11::mp_at_c<Members<T>, kIndex>;
    // Fields past the end of the array are left as they are here; whether that is allowed is
    // decided after the loop.
    if (!ok || kIndex >= elements.size()) return;
    if (!decode(elements[kIndex], out.*Member::pointer, failure)) {
      failure.path.emplace_back(kIndex);
      ok = false;
    }
  });
  if (!ok) return false;
  // With three fields of which only the last has a default, two or three elements pass, while one
  // or four fail. Unlike in the object form, being optional is not enough here: only has_default
  // counts.
  bool complete = elements.size() <= names.size();
  for (std::size_t i = elements.size(); complete && i < names.size(); ++i) {
    complete = rules_of<T>().has_default(names[i]);
  }
  if (!complete) {
    return fail_length(failure, elements.size(), json_record_name(static_cast<const T*>(nullptr)), names.size());
  }
  return true;
}

template <Record T>
bool decode_record(const nlohmann::json& value, T& out, Failure& failure) {
  // Placed here so that the check is made at compile time for each record type that is decoded.
  static_assert(defaults_name_fields<T>(), "json_rules names a key that the record does not have");
  if (value.is_object()) return decode_object(value.get_ref<const nlohmann::json::object_t&>(), out, failure);
  if (value.is_array()) return decode_elements(value.get_ref<const nlohmann::json::array_t&>(), out, failure);
  return fail_type(failure, value, struct_name<T>());
}

// `out` arrives value-initialised, which is what the defaults rely on.
template <class T>
bool decode(const nlohmann::json& value, T& out, Failure& failure) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return fail_type(failure, value, "a boolean");
    out = value.get<bool>();
    return true;
  } else if constexpr (Integer<T>) {
    return decode_integer(value, out, failure);
  } else if constexpr (std::is_floating_point_v<T>) {
    constexpr std::string_view kName = std::is_same_v<T, float> ? "f32" : "f64";
    // Integers are accepted for floating point fields, so 3 becomes 3.0; the reverse is not
    // allowed.
    if (!value.is_number()) return fail_type(failure, value, kName);
    const double number = value.get<double>();
    // A number beyond the type's range would be stored as infinity, which is
    // written as null and could not be read back.
    if (std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max())) {
      // For example 1e39 fits a double but not a float, so the same number is valid for one field
      // type and refused for the other.
      return fail_value(failure, value, kName);
    }
    out = static_cast<T>(number);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return fail_type(failure, value, "a string");
    out = value.get_ref<const std::string&>();
    return true;
  } else if constexpr (Enum<T>) {
    return decode_enum(value, out, failure);
  } else if constexpr (is_optional<T>::value) {
    if (value.is_null()) {
      out.reset();
      return true;
    }
    // emplace first creates a value-initialised content, which gives a nested record the starting
    // state its defaults need. If decoding then fails, the optional stays filled, and the public
    // readers discard the whole result.
    return decode(value, out.emplace(), failure);
  } else if constexpr (is_vector<T>::value) {
    if (!value.is_array()) return fail_type(failure, value, "a sequence");
    const auto& elements = value.get_ref<const nlohmann::json::array_t&>();
    out.clear();
    // Cleared before resizing, so all elements are new and value-initialised and none keeps old
    // content.
    out.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!decode(elements[i], out[i], failure)) {
        failure.path.emplace_back(i);
        return false;
      }
    }
    return true;
  } else if constexpr (Record<T>) {
    return decode_record(value, out, failure);
  } else {
    static_assert(kUnsupported<T>, "type has no JSON form");
  }
}

// The view refers to the static description, so it stays valid. A number without an enumerator
// gives an empty name, and if two enumerators share a value the later one wins.
template <Enum E>
std::string_view variant_name(E value) {
  std::string_view name;
  boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto variant) {
    if (variant.value == value) name = variant.name;
  });
  return name;
}

// Picks the form at compile time, first match wins. The self-writing branch stands before the
// record branch, so a described type with its own writer uses that one; enums, optionals and
// vectors are settled earlier.
template <class T>
void encode(json::Writer& writer, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    writer.boolean(value);
  } else if constexpr (Integer<T>) {
    if constexpr (std::is_signed_v<T>) {
      writer.integer(value);
    } else {
      writer.unsigned_integer(value);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    writer.number(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    writer.string(value);
  } else if constexpr (Enum<T>) {
    writer.string(variant_name(value));
  } else if constexpr (is_optional<T>::value) {
    if (value) {
      encode(writer, *value);
    } else {
      // An empty optional inside a record is still written, as its key with null, and reads back
      // as empty.
      writer.null();
    }
  } else if constexpr (is_vector<T>::value) {
    writer.begin_array();
    for (const auto& element : value) encode(writer, element);
    writer.end_array();
  } else if constexpr (SelfWriting<T>) {
    write_record_json(writer, value);
  } else if constexpr (Record<T>) {
    writer.begin_object();
    // Follows the description, so reordering the fields changes the text, and also the meaning of
    // the array form when it is read.
    boost::mp11::mp_for_each<Members<T>>([&](auto member) {
      writer.key(member.name);
      encode(writer, value.*member.pointer);
    });
    writer.end_object();
  } else {
    static_assert(kUnsupported<T>, "type has no JSON form");
  }
}

// Mirrors encode but builds a tree instead of text. There is no self-writing branch, so a
// described type with its own writer is taken apart by fields here, and an undescribed one does
// not compile.
template <class T>
nlohmann::json to_in_memory(const T& value) {
  if constexpr (std::is_same_v<T, bool> || Integer<T> || std::is_same_v<T, std::string>) {
    return nlohmann::json(value);
  } else if constexpr (std::is_same_v<T, float>) {
    // NaN and the infinities have no JSON number, so they become null. A plain floating point
    // field will refuse that null on reading.
    if (!std::isfinite(value)) return nullptr;
    return json::float_value(value);
  } else if constexpr (std::is_same_v<T, double>) {
    if (!std::isfinite(value)) return nullptr;
    return value;
  } else if constexpr (Enum<T>) {
    return std::string(variant_name(value));
  } else if constexpr (is_optional<T>::value) {
    if (!value) return nullptr;
    return to_in_memory(*value);
  } else if constexpr (is_vector<T>::value) {
    // Starting from an explicit array makes an empty vector [] and not null; the record branch
    // does the same with {}.
    nlohmann::json elements = nlohmann::json::array();
    for (const auto& element : value) elements.push_back(to_in_memory(element));
    return elements;
  } else if constexpr (Record<T>) {
    nlohmann::json object = nlohmann::json::object();
    boost::mp11::mp_for_each<Members<T>>(
        [&](auto member) { object[member.name] = to_in_memory(value.*member.pointer); });
    return object;
  } else {
    static_assert(kUnsupported<T>, "type has no JSON form");
  }
}

}  // namespace detail

// The variant name of a described enum value.
using detail::variant_name;

template <class T>
Result<T, DecodeError> from_value(const nlohmann::json& value) {
  // The braces set numbers to zero and apply member initialisers, so fields absent from the input
  // hold defined values.
  T out{};
  detail::Failure failure;
  // Only the message is kept; the collected path is dropped because there is no text to place it
  // in.
  if (!detail::decode(value, out, failure)) return unexpected(DecodeError{std::move(failure.message)});
  return out;
}

template <class T>
Result<T, DecodeError> from_json_text(std::string_view text) {
  auto parsed = json::parse_strict(text);
  // Syntax errors come from the parser and are passed on unchanged; placed is needed only for
  // faults in the shape of valid JSON.
  if (!parsed) return unexpected(std::move(parsed.error()));
  T out{};
  detail::Failure failure;
  // The position is searched in the same text that was parsed, so a caller that trims its input
  // gets lines and columns counted from the trimmed start.
  if (!detail::decode(*parsed, out, failure)) return unexpected(detail::placed(failure, text));
  return out;
}

template <class T>
std::string to_json_text(const T& value) {
  json::Writer writer;
  detail::encode(writer, value);
  return writer.take();
}

template <class T>
nlohmann::json to_value(const T& value) {
  // The resulting objects are sorted maps, so the declaration order that to_json_text keeps is
  // lost here.
  return detail::to_in_memory(value);
}

}  // namespace parlune::records
