/*
 * Checks that each of the two cloud engines asks for the key of its own provider and that the
 * local engine gives nullopt, which means no key is needed.
 */
#include "ai/traits/engine_key.h"

#include <gtest/gtest.h>

namespace parlune::ai {
namespace {

TEST(EngineKey, EachCloudEngineNeedsItsProvidersKeyAndTheLocalOneNone) {
  const struct {
    TranscriptionEngine engine;
    std::optional<secrets::ProviderId> key;
  } cases[] = {
      {TranscriptionEngine::openAi, secrets::ProviderId::openAi},
      {TranscriptionEngine::groq, secrets::ProviderId::groq},
      {TranscriptionEngine::localWhisper, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_key(c.engine), c.key) << static_cast<int>(c.engine);
}

}  // namespace
}  // namespace parlune::ai
