// An ordered list of HTTP header fields, looked up by name without regard to
// case; used for both requests and responses.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlune::net {

// Visible ASCII, with spaces and tabs between; no CR, LF, NUL or other controls.
bool is_header_value(std::string_view value);

class Headers {
 public:
  using Field = std::pair<std::string, std::string>;

  Headers() = default;
  Headers(std::initializer_list<Field> fields) : fields_(fields) {}

  void add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

  // The value of the first field with this name, compared case-insensitively.
  std::optional<std::string_view> get(std::string_view name) const;

  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }
  std::size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }
  void clear() { fields_.clear(); }
  // Overwrites every value (an Authorization key among them) and removes the fields.
  void wipe();

 private:
  std::vector<Field> fields_;
};

}  // namespace parlune::net
