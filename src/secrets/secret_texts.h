// The user-facing texts of the API keys: the key prompt and its refusals.
#pragma once

namespace parlune::secrets::texts {

inline constexpr const char* kDeleteDuringSession = "Akhiri sesi sebelum menghapus key yang digunakan.";
inline constexpr const char* kPromptCaptionLead = "Hubungkan ";
inline constexpr const char* kPromptMessageLead = "Tempel API key ";
inline constexpr const char* kPromptMessageTail = ". Key disimpan di penyimpanan kredensial sistem.";

}  // namespace parlune::secrets::texts
