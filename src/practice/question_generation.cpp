#include "practice/question_generation.h"

#include <algorithm>

#include "base/unicode_text.h"
#include "practice/practice_completion.h"
#include "practice/practice_rules.h"

namespace parlune::practice {
namespace {

using Set = std::array<const char*, kRunQuestions>;

const Set kEnglishGeneral = {
    "Tell me a little about yourself and the experience you would bring to this role.",
    "What interested you in this position?",
    "Tell me about a challenge you faced and how you handled it.",
    "What would you want to learn first if you joined this team?",
};
const Set kEnglishBehavioral = {
    "Tell me about the work experience most relevant to this role.",
    "Tell me about a time you had to deliver with limited information.",
    "How have you handled a disagreement within a team?",
    "What would you do differently if you faced that situation again?",
};
const Set kEnglishTechnical = {
    "What technical experience would you bring to this role?",
    "How would you find the cause of a sudden slowdown in a system?",
    "Tell me about a technical decision where you had to choose between two approaches.",
    "What would you check before deciding your solution is ready to use?",
};
const Set kIndonesianGeneral = {
    "Ceritakan sedikit tentang diri Anda dan pengalaman yang relevan dengan posisi ini.",
    "Apa yang membuat Anda tertarik dengan posisi ini?",
    "Ceritakan satu tantangan yang pernah Anda hadapi dan cara Anda mengatasinya.",
    "Apa yang ingin Anda pelajari lebih lanjut jika bergabung dengan tim ini?",
};
const Set kIndonesianBehavioral = {
    "Ceritakan pengalaman kerja yang paling relevan dengan posisi ini.",
    "Ceritakan saat Anda harus menyelesaikan pekerjaan dengan informasi yang terbatas.",
    "Bagaimana Anda menangani perbedaan pendapat dalam tim?",
    "Apa yang akan Anda lakukan berbeda jika menghadapi situasi itu lagi?",
};
const Set kIndonesianTechnical = {
    "Pengalaman teknis apa yang paling relevan dengan posisi ini?",
    "Bagaimana Anda mencari penyebab masalah saat sebuah sistem melambat?",
    "Ceritakan keputusan teknis yang melibatkan pilihan antara dua pendekatan.",
    "Apa yang Anda periksa sebelum menganggap solusi Anda siap digunakan?",
};

}  // namespace

const char* const kQuestionTask =
    "Return {\"questions\":[\"...\"]} with exactly four distinct questions, each under 170 characters. Ask one thing "
    "per question. Follow the interviewer brief. Avoid questions already chosen. Use candidate experience only as "
    "optional background and never assume missing experience. No numbering, greetings, or suggested answers.";

std::string_view interviewer_brief(std::string_view focus) {
  if (focus == "behavioral") {
    return "Hiring manager. Ask for a concrete work example, then explore individual decisions, collaboration and "
           "outcomes.";
  }
  if (focus == "technical") {
    return "Technical interviewer. Start with a role-relevant problem, then ask how the candidate would diagnose it, "
           "choose tradeoffs, or verify a solution.";
  }
  return "Recruiter screening. Ask about relevant experience, motivation and expectations. Move from an easy opening "
         "to role fit.";
}

bool is_practice_focus(std::string_view focus) {
  return focus == "general" || focus == "behavioral" || focus == "technical";
}

const Set& standard_practice_questions(std::string_view language_name, std::string_view focus) {
  const bool indonesian = language_name == "Indonesian";
  if (focus == "behavioral") return indonesian ? kIndonesianBehavioral : kEnglishBehavioral;
  if (focus == "technical") return indonesian ? kIndonesianTechnical : kEnglishTechnical;
  return indonesian ? kIndonesianGeneral : kEnglishGeneral;
}

void push_distinct_questions(std::vector<std::string>& list, const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    if (list.size() >= kRunQuestions) return;
    if (!valid_practice_question(candidate)) continue;
    std::string trimmed(base::trim_unicode_space(candidate));
    const std::string folded = base::to_lower_full(trimmed);
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const std::string& held) { return base::to_lower_full(held) == folded; });
    if (!known) list.push_back(std::move(trimmed));
  }
}

nlohmann::json questions_schema() {
  return strict_object_schema({{"questions", {{"items", {{"type", "string"}}}, {"type", "array"}}}});
}

}  // namespace parlune::practice
