// The user-facing texts of the practice room: the standard questions a run
// falls back to, per language and focus.
#pragma once

#include <array>

namespace parlune::practice::texts {

// English.
inline constexpr std::array kEnglishGeneral = {
    "Tell me a little about yourself and the experience you would bring to this role.",
    "What interested you in this position?",
    "Tell me about a challenge you faced and how you handled it.",
    "What would you want to learn first if you joined this team?",
};
// The list needs exactly four entries. Its size is deduced from them, and
// standard_practice_questions returns it as a reference to an array of kRunQuestions pointers, so
// a fifth entry would not compile.
inline constexpr std::array kEnglishBehavioral = {
    "Tell me about the work experience most relevant to this role.",
    "Tell me about a time you had to deliver with limited information.",
    "How have you handled a disagreement within a team?",
    "What would you do differently if you faced that situation again?",
};
// Entries must differ by more than case. If two were equal in lower case, push_distinct_questions
// would keep the first and the list would yield only three questions.
inline constexpr std::array kEnglishTechnical = {
    "What technical experience would you bring to this role?",
    "How would you find the cause of a sudden slowdown in a system?",
    "Tell me about a technical decision where you had to choose between two approaches.",
    "What would you check before deciding your solution is ready to use?",
};
// Indonesian.
inline constexpr std::array kIndonesianGeneral = {
    "Ceritakan sedikit tentang diri Anda dan pengalaman yang relevan dengan posisi ini.",
    "Apa yang membuat Anda tertarik dengan posisi ini?",
    "Ceritakan satu tantangan yang pernah Anda hadapi dan cara Anda mengatasinya.",
    "Apa yang ingin Anda pelajari lebih lanjut jika bergabung dengan tim ini?",
};
// Order matters here as in the English list: the last question speaks of "that situation" and
// makes sense only after the ones before it.
inline constexpr std::array kIndonesianBehavioral = {
    "Ceritakan pengalaman kerja yang paling relevan dengan posisi ini.",
    "Ceritakan saat Anda harus menyelesaikan pekerjaan dengan informasi yang terbatas.",
    "Bagaimana Anda menangani perbedaan pendapat dalam tim?",
    "Apa yang akan Anda lakukan berbeda jika menghadapi situasi itu lagi?",
};
// Each entry has to stay within kMaxQuestionChars, 350 characters, because push_distinct_questions
// passes over a longer one without an error.
inline constexpr std::array kIndonesianTechnical = {
    "Pengalaman teknis apa yang paling relevan dengan posisi ini?",
    "Bagaimana Anda mencari penyebab masalah saat sebuah sistem melambat?",
    "Ceritakan keputusan teknis yang melibatkan pilihan antara dua pendekatan.",
    "Apa yang Anda periksa sebelum menganggap solusi Anda siap digunakan?",
};

}  // namespace parlune::practice::texts
