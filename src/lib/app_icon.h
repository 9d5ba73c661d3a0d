// The program's built-in icon, drawn at the size asked for: the product mark,
// a violet disc with a light crescent, as straight RGBA pixels.
#pragma once

#include <cstdint>

#include "platform/icon.h"

namespace parlune::lib {

platform::Icon app_icon(std::uint32_t size);

}  // namespace parlune::lib
