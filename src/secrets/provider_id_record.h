// The AI services whose keys the user keeps in the credential store. Written in
// JSON as "openAi" and "groq".
#pragma once

#include <string_view>

#include "records/record.h"

namespace parlune::secrets {

enum class ProviderId { openAi, groq };
PARLUNE_ENUM(ProviderId, openAi, groq)

// The name written into texts and error details: "OpenAi" or "Groq".
std::string_view provider_display_name(ProviderId provider);

}  // namespace parlune::secrets
