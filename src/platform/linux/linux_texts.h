// The user-facing texts of the Linux desktop's own dialogs. A leading
// underscore marks the button's access key.
#pragma once

namespace parlune::platform::linux_texts {

inline constexpr const char* kCancelButton = "_Batal";
inline constexpr const char* kOkButton = "_OK";

}  // namespace parlune::platform::linux_texts
