// The application/x-www-form-urlencoded reading of a query: name/value pairs
// in order, duplicates kept, "+" as a space, percent escapes decoded as bytes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlune::net {

std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view query);

}  // namespace parlune::net
