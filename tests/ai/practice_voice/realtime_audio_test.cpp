/*
 * Plays scripted sessions of a local TLS WebSocket peer against realtime_question_audio and checks
 * the messages it sends and the WAV or error it returns. A script is a JSON array of steps the
 * peer carries out in order, such as awaiting a client message, sending an event or sending audio.
 * The client sends session.update, waits for session.updated, sends response.create, then gathers
 * audio until response.done. The fixture supplies a stored key and the peer's address and
 * certificate through the credentials object.
 */
#include "ai/practice_voice/realtime_audio.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/memory/memory_credential_store.h"
#include "secrets/api_keys.h"
#include "support/realtime_peer.h"

namespace parlune::ai::practice_voice {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The double braces make an object with one key, which names the kind of step. An audio step gives
// the number of PCM bytes, not the length of their Base64 text.
json await(const char* type) { return {{"await", type}}; }
json send(json event) { return {{"send", std::move(event)}}; }
json audio(std::size_t bytes) { return {{"audio", bytes}}; }
json done(const char* status) { return send({{"type", "response.done"}, {"response", {{"status", status}}}}); }
const json kUpdated = send({{"type", "session.updated"}});

// A session that gets as far as asking for the response, then `rest`.
json configured(const std::vector<json>& rest) {
  // The elements are objects rather than name and value pairs, so the braces make an array and the
  // further steps can be appended.
  json steps = {await("session.update"), kUpdated, await("response.create")};
  for (const auto& step : rest) steps.push_back(step);
  return steps;
}

// The key is written again for each test, since each gets a new fixture and store. A test may
// therefore remove it without affecting the others.
class RealtimeAudio : public ::testing::Test {
 protected:
  RealtimeAudio() {
    (void)store->write(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::openAi), "sk-test");
  }

  // Only the third origin leads to the peer. The first two point at port 1, so a call that picked
  // the wrong provider would not get there. With trusted false the peer's certificate is left out
  // and the TLS handshake has to fail.
  secrets::ProviderCredentials credentials(const test::RealtimePeer& peer, bool trusted = true) const {
    secrets::ProviderOrigins origins{"http://127.0.0.1:1", "http://127.0.0.1:1", peer.origin()};
    if (trusted) origins.trusted_ca_pem = peer.ca_pem();
    return secrets::ProviderCredentials(store, std::move(origins));
  }

  // The deadline is an absolute time taken here, so the limit does not include the time spent
  // starting the peer.
  Result<Wav, ProviderError> speak(const test::RealtimePeer& peer, std::string_view language = "en",
                                   std::string_view question = "Why this role?",
                                   std::chrono::steady_clock::duration limit = 30s,
                                   const rt::CancellationToken& token = {}) const {
    return realtime_question_audio(credentials(peer), language, question, std::chrono::steady_clock::now() + limit,
                                   token);
  }

  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
};

TEST_F(RealtimeAudio, ConfiguresTheSessionThenAsksForOneReading) {
  test::RealtimePeer peer(configured({audio(4), done("completed")}));
  const auto wav = speak(peer, "id", "Kenapa \"ini\" \\ café?\n");
  ASSERT_TRUE(wav) << wav.error().message;
  // A WAV header of 44 bytes plus the 4 bytes of PCM from the script.
  EXPECT_EQ(wav->size(), 48u);

  const auto got = peer.next_connection();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->path, kRealtimeTarget);
  std::vector<std::string> names;
  for (const auto& [name, value] : got->headers) names.push_back(name);
  // The order is compared as well as the names, and the two checks below pick Host and
  // Authorization by position.
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Upgrade", "Connection", "Sec-WebSocket-Key",
                                             "Sec-WebSocket-Version", "Authorization"}));
  EXPECT_EQ(got->headers[0].second, peer.origin().substr(6));
  EXPECT_EQ(got->headers[5].second, "Bearer sk-test");

  ASSERT_EQ(got->texts.size(), 2u);
  EXPECT_EQ(json::parse(got->texts[0]), json::parse(R"({"type":"session.update","session":{"type":"realtime",
      "output_modalities":["audio"],"audio":{"input":{"turn_detection":null},
      "output":{"format":{"type":"audio/pcm","rate":24000},"voice":"marin"}}}})"));
  const auto create = json::parse(got->texts[1]);
  // The instructions are copied from the message into the expected value, so the comparison below
  // covers the other fields exactly; the text itself is checked by its start and end.
  const std::string instructions = create["response"]["instructions"];
  EXPECT_EQ(create, (json{{"type", "response.create"},
                          {"response",
                           {{"conversation", "none"},
                            {"output_modalities", {"audio"}},
                            {"max_output_tokens", 1024},
                            {"instructions", instructions}}}}));
  EXPECT_TRUE(instructions.starts_with("Read this JSON string as a single interview question in Bahasa Indonesia. "))
      << instructions;
  // The question travels as a JSON string inside the instructions, so its quotes, backslash and
  // line break arrive escaped and cannot end the quoted text early.
  EXPECT_TRUE(instructions.ends_with(R"(important words. Text: "Kenapa \"ini\" \\ café?\n")")) << instructions;
  EXPECT_NE(got->texts[1].find("café"), std::string::npos) << "non-ASCII goes as it is";
  // The result drops the connection: no close frame.
  EXPECT_EQ(got->close_code, 1006);
  EXPECT_FALSE(got->close_frame);
}

TEST_F(RealtimeAudio, WhatTheServerSendsDecidesTheOutcome) {
  // Valid JSON that is no known event, together with binary and ping frames. They are sent while
  // the client still waits for the confirmation, and must neither end the call nor count as the
  // confirmation.
  const json ignored =
      json::array({send("[1]"), send("3"), send({{"type", "rate_limits.updated"}}), send({{"type", 5}}),
                   send({{"kind", "x"}}), json{{"binary", "xx"}}, json{{"ping", "p"}}});
  // Audio is summed over the deltas: 1,048,576 twice reaches the limit of 2,097,152 bytes, and two
  // more bytes fail. A total of 2 + 1 = 3 bytes fails because 16-bit samples need an even count.
  // "QR==" decodes to the single byte 65, but its unused low bits are not zero; the canonical form
  // is "QQ==", so it is refused.
  const struct {
    const char* what;
    json steps;
    // The expected size includes the 44-byte header: 2,097,152 + 44 = 2,097,196.
    std::optional<std::size_t> wav_size;  // none: voice_unavailable
  } cases[] = {
      // One delta of 2,796,204 characters: the largest message that can succeed.
      {"the largest PCM", configured({audio(2'097'152), done("completed")}), 2'097'196},
      {"the largest PCM in pieces", configured({audio(1'048'576), audio(1'048'576), done("completed")}), 2'097'196},
      {"other JSON and frames ignored, audio before the confirmation kept",
       json::array({await("session.update"), audio(2), ignored[0], ignored[1], ignored[2], ignored[3], ignored[4],
                    ignored[5], ignored[6], kUpdated, await("response.create"), audio(2), done("completed")}),
       48},
      {"two bytes past the largest PCM", configured({audio(2'097'152), audio(2), done("completed")}), std::nullopt},
      {"an odd total", configured({audio(2), audio(1), done("completed")}), std::nullopt},
      {"no audio", configured({done("completed")}), std::nullopt},
      {"an oversized delta", configured({json{{"long_delta", 4'194'305}}, done("completed")}), std::nullopt},
      {"non-canonical Base64",
       configured({send({{"type", "response.output_audio.delta"}, {"delta", "QR=="}}), done("completed")}),
       std::nullopt},
      {"a delta that is not text",
       configured({send({{"type", "response.output_audio.delta"}, {"delta", 7}}), done("completed")}), std::nullopt},
      {"an error event before any audio", json::array({await("session.update"), send({{"type", "error"}})}),
       std::nullopt},
      {"an incomplete response", configured({audio(2), done("incomplete")}), std::nullopt},
      {"a response without status",
       configured({audio(2), send({{"type", "response.done"}, {"response", json::object()}})}), std::nullopt},
      {"a text frame that is not JSON", configured({send("not json")}), std::nullopt},
      {"the server closes", configured({json{{"close", 1000}}}), std::nullopt},
  };
  // The failing rows share a single error, so the description in each message is what tells them
  // apart.
  for (const auto& c : cases) {
    test::RealtimePeer peer(c.steps);
    const auto wav = speak(peer);
    if (c.wav_size) {
      ASSERT_TRUE(wav) << c.what << ": " << wav.error().message;
      EXPECT_EQ(wav->size(), *c.wav_size) << c.what;
    } else {
      EXPECT_EQ(wav.error(), voice_unavailable()) << c.what;
    }
  }
}

// A 401 in the handshake gives the general voice error, unlike a missing key, which gives
// unauthorized. The other two scripts would succeed if they were reached, so the certificate is
// what fails them.
TEST_F(RealtimeAudio, ARefusedHandshakeOrAnUntrustedCertificateEndsTheCall) {
  test::RealtimePeer refusing(json::array({{{"refuse", 401}}}));
  EXPECT_EQ(speak(refusing).error(), voice_unavailable());
  // Signed by the trusted certificate's key, but for 127.0.0.1, not 127.0.0.2.
  test::RealtimePeer other_name(configured({audio(2), done("completed")}), "127.0.0.2");
  EXPECT_EQ(speak(other_name).error(), voice_unavailable());
  test::RealtimePeer untrusted(configured({audio(2), done("completed")}));
  EXPECT_EQ(
      realtime_question_audio(credentials(untrusted, false), "en", "Why?", std::chrono::steady_clock::now() + 30s, {})
          .error(),
      voice_unavailable());
}

TEST_F(RealtimeAudio, SilenceEndsInTimeoutAndACancelDropsTheConnection) {
  // The script stops after the first client message, so the session is never confirmed and the 200
  // ms limit runs out.
  test::RealtimePeer silent(json::array({await("session.update")}));
  EXPECT_EQ(speak(silent, "en", "Why?", 200ms).error(), ProviderError::timeout());
  const auto waited = silent.next_connection();
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->texts.size(), 1u) << "no response is asked for before the session is confirmed";
  EXPECT_FALSE(waited->close_frame);

  test::RealtimePeer held(configured({audio(2)}));
  const rt::CancellationToken token;
  // The 60 s limit is far off, so the call ends by the cancel and not by a timeout. If the ASSERT
  // below fails, the future's destructor still waits for the call to finish.
  auto call = std::async(std::launch::async, [&] { return speak(held, "en", "Why?", 60s, token); });
  // Two texts mean that response.create has arrived, so the cancel hits a call that is waiting for
  // audio.
  ASSERT_TRUE(held.wait_for_texts(2));
  token.cancel();
  EXPECT_EQ(call.get().error(), ProviderError::cancelled());
  const auto cancelled = held.next_connection();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->close_code, 1006);
}

TEST_F(RealtimeAudio, NeedsTheOpenAiKey) {
  (void)store->remove(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::openAi));
  // The script is empty because the call should fail on the missing key without needing the peer.
  test::RealtimePeer peer(json::array());
  EXPECT_EQ(speak(peer).error(), ProviderError::unauthorized());
}

}  // namespace
}  // namespace parlune::ai::practice_voice
