// The user-facing texts of the AI clients and their configuration, as the core
// sends them.
#pragma once

namespace parlune::ai::client_texts {

inline constexpr const char* kAnswerModelInvalid = "Model jawaban tidak valid.";
inline constexpr const char* kScreenSolveNeedsMainApi =
    "Screen Solve menggunakan API utama; model kuota gratis ini hanya menerima teks.";
inline constexpr const char* kResponseFailed = "The provider could not complete the response. Retry the request.";

}  // namespace parlune::ai::client_texts
