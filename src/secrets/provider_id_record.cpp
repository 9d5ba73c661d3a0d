/*
 * Gives each provider two spellings, which differ only for OpenAI; a value outside the enum gets
 * an empty view from either function.
 */
#include "secrets/provider_id_record.h"

namespace parlune::secrets {

std::string_view provider_display_name(ProviderId provider) {
  switch (provider) {
    case ProviderId::openAi: return "OpenAi";
    case ProviderId::groq: return "Groq";
  }
  return {};
}

std::string_view provider_reading_name(ProviderId provider) {
  switch (provider) {
    case ProviderId::openAi: return "OpenAI";
    case ProviderId::groq: return "Groq";
  }
  return {};
}

}  // namespace parlune::secrets
