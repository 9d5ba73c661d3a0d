// The AI services whose keys the user keeps in the credential store. Written in
// JSON as "openAi" and "groq".
#pragma once

#include <string_view>

#include "records/record.h"

namespace parlune::secrets {

enum class ProviderId { openAi, groq };
PARLUNE_ENUM(ProviderId, openAi, groq)

// The name written into error details and the log: "OpenAi" or "Groq".
std::string_view provider_display_name(ProviderId provider);

// The service's name in a text a person reads: "OpenAI" or "Groq".
std::string_view provider_reading_name(ProviderId provider);

}  // namespace parlune::secrets
