/*
 * Drives the chat provider for managed accounts against a fake service that streams answers as
 * server-sent events. stream_chat checks the request and the account, sends the request, and
 * passes the decoded pieces through a channel of limited capacity, which collect reads until the
 * stream ends. The provider is tied to one user id and shares the account state, so the fixture
 * signs in first. The tests cover the normal order of records, damaged streams, limits on the
 * request, a change of account and cancellation.
 */
#include "account/managed/managed_chat.h"

#include <gtest/gtest.h>

#include "account/managed/answer_lines.h"
#include "account_fixture.h"

namespace parlune::account {
namespace {

using ai::ChatMessage;
using ai::ChatRequest;
using ai::ProviderError;
using test::FakeAnswer;

// A request within the limits, so a test has to change only the part it is about.
ChatRequest simple_request() {
  return ChatRequest{.instructions = "Jawab singkat.", .messages = {ChatMessage{"user", "Ceritakan tentang Anda."}}};
}

// The records of one answer, with the error last when there is one.
struct Collected {
  std::vector<ai::ChatStreamChunk> chunks;
  std::optional<ProviderError> error;
  std::string text() const {
    std::string all;
    for (const auto& each : chunks) all += each.text;
    return all;
  }
};

Collected collect(ai::ChatStream stream) {
  Collected collected;
  // An empty optional marks the end of the stream; an item holds either a chunk or an error.
  // Reading goes on after an error, so the stream must also end by itself then.
  while (auto item = stream.next()) {
    if (*item) {
      collected.chunks.push_back(std::move(**item));
    } else {
      collected.error = item->error();
    }
  }
  return collected;
}

class ManagedChatTest : public AccountTest {
 protected:
  void SetUp() override { sign_in(); }
  ManagedChatProvider provider() {
    // The user id is fixed here while the state is shared, so a later sign-in changes the state
    // but not the account that this provider acts for.
    return ManagedChatProvider(
        std::make_shared<const ManagedContext>(ManagedContext{std::string(test::kManagedUserId), state_}));
  }
  Collected answer(ChatRequest request = simple_request(), rt::CancellationToken token = {}) {
    return collect(provider().stream_chat(std::move(request), std::move(token)));
  }
  std::size_t answers_sent() { return service_.requests("/v1/ai/answers").size(); }
};

TEST_F(ManagedChatTest, AStreamGivesTheStartThePiecesAndTheEnd) {
  auto got = answer();
  ASSERT_FALSE(got.error) << got.error->message;
  ASSERT_EQ(got.chunks.size(), 4u);
  EXPECT_TRUE(got.chunks[0].attempt_started);
  EXPECT_EQ(got.chunks[0].model, "managed");
  EXPECT_EQ(got.chunks[1].text, "Halo");
  EXPECT_EQ(got.chunks[2].text, " dunia");
  EXPECT_EQ(got.chunks[3].finish_reason, "stop");
  const auto sent = service_.requests("/v1/ai/answers").at(0);
  // The list is exact: without a picture there is no image key at all, not an empty one.
  EXPECT_EQ(test::body_keys(sent), (std::vector<std::string>{"instructions", "messages", "requestId"}));
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + service_.access_tokens().back());
  EXPECT_EQ(sent.header("X-Parlune-Policy"), "2026-11-03");
  EXPECT_FALSE(sent.headers.contains("X-Device-Id"));
}

// Speech recognition can cut a character in two; the request still goes out as JSON.
TEST_F(ManagedChatTest, TextThatIsNotUtf8IsSentWithReplacementCharacters) {
  auto request = simple_request();
  // The byte e9 opens a longer character, but a space follows, so it becomes one replacement
  // character. f0 9f is a four-byte character cut after two bytes, and each of the two is
  // replaced, which makes three in all.
  request.messages[0].content = "Saya suka caf\xe9 \xf0\x9f";
  auto got = answer(std::move(request));
  ASSERT_FALSE(got.error) << got.error->message;
  const auto sent = nlohmann::json::parse(service_.requests("/v1/ai/answers").at(0).body);
  EXPECT_EQ(sent["messages"][0]["content"].get<std::string>(), "Saya suka caf\ufffd \ufffd\ufffd");
}

TEST_F(ManagedChatTest, EverySplitOfAStreamGivesTheSameRecords) {
  // Mixes CRLF line ends, an event line, a comment line, data with and without a space after the
  // colon, two JSON shapes, an empty object that yields no piece, and text after [DONE] that must
  // be ignored.
  const std::string fixture = "event: delta\r\n: comment\r\n" + test::chat_delta("Sa").substr(0, 0) +
                              "data: {\"choices\":[{\"delta\":{\"content\":\"Sa\"}}]}\r\n\r\n"
                              "data: {}\r\n"
                              "data:{\"type\":\"response.output_text.delta\",\"delta\":\"ya é\"}\r\n\r\n"
                              "data: [DONE]\r\n\r\nafter the end";
  // Cuts at every byte position, both ends included. Some cuts fall between \r and \n or inside
  // the two bytes of é, so the decoder has to carry unfinished lines over to the next feed.
  for (std::size_t split = 0; split <= fixture.size(); ++split) {
    std::vector<std::string> pieces;
    AnswerLines lines([&](std::string piece) {
      pieces.push_back(std::move(piece));
      return true;
    });
    auto first = lines.feed(std::string_view(fixture).substr(0, split));
    ASSERT_TRUE(first) << split;
    // feed gives true once it has read the end marker, and then the second part is not fed at all.
    auto done = *first ? first : lines.feed(std::string_view(fixture).substr(split));
    ASSERT_TRUE(done) << split;
    EXPECT_TRUE(*done) << split;
    EXPECT_EQ(pieces, (std::vector<std::string>{"Sa", "ya é"})) << split;
  }
}

TEST_F(ManagedChatTest, StreamFaults) {
  // Two of these lines bring 400000 characters, which is over the limit for one answer.
  const std::string big_line = "data: " + nlohmann::json{{"output_text", std::string(200000, 'x')}}.dump() + "\n";
  // A stream that closes without the end marker is a bad response, while a dropped connection is a
  // network error, although both delivered the same piece. For refusals the status comes first:
  // ACCOUNT_BLOCKED with 401 means unauthorized, and only with 403 does it give the text about the
  // restricted account.
  const struct {
    const char* name;
    FakeAnswer reply;
    ProviderError error;
  } cases[] = {
      {"ends before done", test::sse_answer({test::chat_delta("Ha")}),
       ProviderError::bad_response("Streaming berhenti sebelum jawaban selesai.")},
      {"drops", test::sse_answer({test::chat_delta("Ha")}, FakeAnswer::End::Drop),
       ProviderError::network("Streaming jawaban terputus.")},
      {"not json", test::sse_answer({"data: hello\n"}), ProviderError::bad_response("Streaming tidak valid.")},
      {"blank data", test::sse_answer({"data:   \n"}), ProviderError::bad_response("Streaming tidak valid.")},
      {"not utf-8", test::sse_answer({"data: \xff\n"}), ProviderError::bad_response("Streaming tidak valid.")},
      {"too long", test::sse_answer({big_line, big_line}), ProviderError::bad_response("Jawaban terlalu panjang.")},
      {"json type", test::json_answer({{"output_text", "x"}}),
       ProviderError::bad_response("Respons streaming tidak valid.")},
      {"401", test::managed_error(401, "ACCOUNT_BLOCKED"), ProviderError::unauthorized()},
      {"blocked", test::managed_error(403, "ACCOUNT_BLOCKED"),
       ProviderError::bad_response("Akses akun dibatasi. Hubungi pengelola.")},
      {"disabled", test::managed_error(503, "AI_DISABLED"),
       ProviderError::bad_response("Layanan AI langganan belum tersedia. Hubungi pengelola.")},
      {"html", FakeAnswer{.status = 500, .content_type = "text/html", .pieces = {"<html/>"}},
       ProviderError::bad_response("Permintaan AI langganan belum berhasil. Periksa koneksi dan akun.")},
  };
  for (const auto& c : cases) {
    service_.answer("/v1/ai/answers", c.reply);
    auto got = answer();
    ASSERT_TRUE(got.error) << c.name;
    EXPECT_EQ(*got.error, c.error) << c.name << ": " << got.error->message;
  }
  // A charset after the media type must not make the reply count as something other than a stream.
  service_.answer("/v1/ai/answers", FakeAnswer{.content_type = "text/event-stream; charset=utf-8",
                                               .pieces = {test::chat_delta("ok"), test::sse_done()}});
  EXPECT_EQ(answer().text(), "ok");
}

TEST_F(ManagedChatTest, RequestLimitsAreCheckedBeforeAnythingIsSent) {
  const auto context_text =
      "Konteks terlalu panjang untuk layanan. Ringkas profil atau kurangi transkrip yang dikirim.";
  std::string astral;
  // Each emoji is one code point but two UTF-16 units, so 8000 of them are 16000 units and the
  // added i makes 16001. Counted in code points, the text would have only 8001 and pass the limit.
  for (int i = 0; i < 8000; ++i) astral += "\U0001F600";
  const struct {
    const char* name;
    std::function<void(ChatRequest&)> change;
    std::string text;
  } cases[] = {
      {"webp", [](auto& r) { r.images = {"data:image/webp;base64,AAAA"}; },
       "Gambar terlalu besar. Pilih area layar lebih kecil."},
      {"two images",
       [](auto& r) {
         // Both pictures are small and of an accepted type, or at least not webp, so it is their
         // number that is refused, with the same text as a size that is too large.
         r.images = {"data:image/png;base64,A", "data:image/png;base64,B"};
       },
       "Gambar terlalu besar. Pilih area layar lebih kecil."},
      {"image too long", [](auto& r) { r.images = {"data:image/png;base64," + std::string(650000, 'A')}; },
       "Gambar terlalu besar. Pilih area layar lebih kecil."},
      {"instructions 16001", [](auto& r) { r.instructions = std::string(16001, 'i'); }, context_text},
      {"astral 8000 plus one", [&](auto& r) { r.instructions = astral + "i"; }, context_text},
      {"system role",
       [](auto& r) {
         // The valid user message stays in place, so the role alone causes the refusal.
         r.messages.push_back({"system", "x"});
       },
       context_text},
      {"nine messages",
       [](auto& r) {
         r.messages.assign(9, ChatMessage{"user", "x"});
       },
       context_text},
      {"contents 16001",
       [](auto& r) {
         // 8000 + 8001 = 16001 for the contents taken together, one more than 16000.
         r.messages = {{"user", std::string(8000, 'a')}, {"assistant", std::string(8001, 'b')}};
       },
       "Transkrip terlalu panjang untuk satu permintaan. Pilih bagian yang lebih singkat."},
      {"only empty messages",
       [](auto& r) {
         // Messages without text do not count, and when none is left there is nothing to answer.
         // The accepted request below also holds an empty one, which is simply left out.
         r.messages = {{"user", ""}, {"assistant", ""}};
       },
       "Konteks jawaban belum tersedia."},
      {"no instructions", [](auto& r) { r.instructions = ""; }, "Konteks jawaban belum tersedia."},
  };
  for (const auto& c : cases) {
    auto request = simple_request();
    c.change(request);
    auto got = answer(request);
    ASSERT_TRUE(got.error) << c.name;
    EXPECT_EQ(*got.error, ProviderError::bad_response(c.text)) << c.name;
    EXPECT_TRUE(got.chunks.empty()) << c.name;
  }
  EXPECT_EQ(answers_sent(), 0u);

  auto request = simple_request();
  // Exactly 16000 is still accepted, one less than in the refused case above.
  request.instructions = std::string(16000, 'i');
  request.messages = {{"user", "a"}, {"assistant", ""}, {"user", "b"}};
  request.images = {"data:image/jpeg;base64,AAAA"};
  ASSERT_FALSE(answer(request).error);
  const auto sent = nlohmann::ordered_json::parse(service_.requests("/v1/ai/answers").at(0).body);
  EXPECT_EQ(test::body_keys(service_.requests("/v1/ai/answers").at(0)),
            (std::vector<std::string>{"image", "instructions", "messages", "requestId"}));
  // The empty assistant message is gone, and the two user messages it separated now follow each
  // other without being merged.
  EXPECT_EQ(sent["messages"],
            nlohmann::ordered_json::parse(R"([{"content":"a","role":"user"},{"content":"b","role":"user"}])"));
}

TEST_F(ManagedChatTest, AnEngineOfAnotherAccountSendsNothing) {
  // Made while the first user is signed in, so it keeps that id. After the change of account the
  // ids no longer match, and the engine must refuse before sending; otherwise its request would go
  // out on the other user's account.
  auto engine = provider();
  {
    auto held = lock();
    ASSERT_TRUE(clear_stored_session(*held));
  }
  service_.state().user_id = "0b7d2f4c-1111-4222-8333-944455556666";
  sign_in("other@example.com");
  auto got = collect(engine.stream_chat(simple_request(), {}));
  EXPECT_EQ(got.error, ProviderError::unauthorized());
  EXPECT_EQ(answers_sent(), 0u);
}

TEST_F(ManagedChatTest, ACancelledAnswerEndsAndAStalledOrDroppedConsumerNeverHoldsTheTask) {
  // Cancelled before the call, so the answer is the cancel error and no request is made.
  rt::CancellationToken fired;
  fired.cancel();
  EXPECT_EQ(answer(simple_request(), fired).error, ProviderError::cancelled());
  EXPECT_EQ(answers_sent(), 0u);

  // One character for each piece, so the length of the collected text equals the number of pieces
  // that came through.
  service_.state().answer_pieces.assign(100, "x");
  rt::CancellationToken token;
  const auto before = service_.all_requests().size();
  auto stalled = provider().stream_chat(simple_request(), token);
  // Waits until the answer request has reached the service, so the cancel meets a task that is
  // already running.
  ASSERT_TRUE(service_.scripted().peer().wait_for_requests(before + 1, std::chrono::seconds(30)));
  token.cancel();  // the consumer never read; the task must still end
  // Read only now: what was queued before the cancel, and at most the one send
  // under way when it came; never the rest of the answer.
  auto got = collect(std::move(stalled));
  EXPECT_LE(got.chunks.size(), kAnswerChannelCapacity + 1);
  EXPECT_LT(got.text().size(), 100u);

  {
    // Reads one record and then destroys the stream at the end of the block, with most of the
    // answer still to come.
    auto dropped = provider().stream_chat(simple_request(), {});
    ASSERT_TRUE(dropped.next());
  }
  EXPECT_EQ(answer().text().size(), 100u);  // the service still answers the next one
}

}  // namespace
}  // namespace parlune::account
