// What the practice AI tests stand on: a database file, the loopback AI fake,
// an in-memory credential store and the Groq clients that read it.
#pragma once

#include <memory>

#include "ai/groq_clients.h"
#include "platform/memory/memory_credential_store.h"
#include "practice/practice_work.h"
#include "secrets/provider_credentials.h"
#include "support/fake_ai_server.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::practice {

struct PracticePeers {
  test::TempDatabase db;
  test::FakeAiServer server;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
  ai::GroqClients groq{std::make_shared<secrets::ProviderCredentials>(
      store, secrets::ProviderOrigins{server.openai_origin(), server.openai_origin()})};
  std::shared_ptr<PracticeWork> work = std::make_shared<PracticeWork>();
};

}  // namespace parlune::practice
