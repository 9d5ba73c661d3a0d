// The AI services whose keys the user keeps in the credential store.
#pragma once

#include <string_view>

namespace parlune::secrets {

enum class ProviderId { OpenAi, Groq };

// The name written into texts and error details: "OpenAi" or "Groq".
std::string_view provider_display_name(ProviderId provider);

}  // namespace parlune::secrets
