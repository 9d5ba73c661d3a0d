// The field rules of plans and companies before they are stored or researched.
// Each record answers every broken rule with one text that states all of them.
#pragma once

#include <string_view>

#include "base/result.h"
#include "interviews/company_profile_record.h"
#include "interviews/interview_plan_record.h"
#include "lib/app_error.h"

namespace parlune::interviews {

inline constexpr const char* kInvalidPlanText =
    "Pilih profil, isi judul dan posisi. Jadwal terjadwal harus memiliki tanggal; durasi 5–480 menit. Gunakan "
    "tautan http/https dan teks ringkas.";
inline constexpr const char* kInvalidCompanyText =
    "Isi nama perusahaan dan data ringkas. Tautan harus http/https tanpa kredensial; maksimal 12 sumber. Tanggal "
    "riset memakai YYYY-MM-DD.";

// How the plans' and companies' commands refuse bad input: Validation,
// "error.validation", the reason as details.
lib::AppError interview_refusal(std::string_view details);

Result<void, lib::AppError> validate_interview_plan(const InterviewPlan& plan);
Result<void, lib::AppError> validate_company(const CompanyProfile& company);

// Empty, or an http(s) URL by the WHATWG standard with a host and no credentials, at most 2,000 bytes.
bool is_allowed_web_link(std::string_view text);
// Empty, or an existing Gregorian date "YYYY-MM-DD" from the year 1900 on.
bool is_research_date(std::string_view text);

}  // namespace parlune::interviews
