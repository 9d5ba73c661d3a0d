// The AI clients' own costs against a loopback service that answers at once:
// - from stream_chat to the first text delivered, beside a bare libcurl request
//   for the same answer's first byte, both reusing their connection (the ratio
//   and the extra time are printed; goal at most 150 us more);
// - the same with the key read from the desktop's Secret Service, as a live
//   session reads it: once after building the request, and once started before
//   building it (run under tests/headless-env, which gives a keyring);
// - answer-stream (SSE) parsing throughput;
// - from a WAV segment handed to transcribe to the request's first byte on the wire;
// - over TLS: the second answer on the warm connection and the first answer of a
//   warmed session, beside bare libcurl reusing its handle (goal at most 1.2x,
//   no handshake on the second answer); a new TLS connection beside bare libcurl
//   with its CA bundle cached (goal at most 1.2x) and with libcurl's defaults;
//   the three answer cases also in turns, medians side by side;
// - over TLS, a question after a silence past the idle limit: its transcription
//   with the session's re-warm at the speech onset, beside one without it and
//   the warm floor (goal at most 1.2x the floor: no new connection once the
//   speech has ended).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "account/managed/answer_lines.h"
#include "account/managed/managed_chat.h"
#include "account/managed/readiness.h"
#include "ai/llm/openai/answer_stream.h"
#include "ai/llm/openai/chat_provider.h"
#include "ai/stt/openai/cloud_transcription.h"
#include "ai/traits/connection_warmup.h"
#include "audio/wav.h"
#include "net/http_client.h"
#include "platform/linux/secret_service_store.h"
#include "platform/memory/memory_credential_store.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "support/fake_ai_server.h"
#include "support/fake_managed_service.h"

namespace parlune::ai {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> short_answer() {
  return {test::responses_delta("A mutex "), test::responses_delta("guards shared state."),
          test::responses_completed(40, 6)};
}

ChatRequest question() {
  ChatRequest request;
  request.instructions = "Answer briefly.";
  request.messages = {{"user", "What is a mutex?"}};
  request.max_output_tokens = 200;
  return request;
}

struct Latencies {
  double client_us = 0;
  double bare_us = 0;
} latencies;

void BM_StreamChatFirstDelta(benchmark::State& state) {
  test::FakeAiServer server;
  server.answer_always(test::kResponses, test::sse_answer(short_answer()));
  llm::OpenAiChatProvider provider(key_access(server.openai_origin(), "sk-bench"), "gpt-6-luna", std::nullopt);
  double total_us = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    auto stream = provider.stream_chat(question(), {});
    auto first = stream.next();
    const auto arrived = Clock::now();
    if (!first || !*first) state.SkipWithError("no first delta");
    total_us += std::chrono::duration<double, std::micro>(arrived - started).count();
    while (stream.next()) {
    }
  }
  latencies.client_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_delta_us"] = latencies.client_us;
}

// Building the request here stands for the live session's prompt building.
void first_delta_through_keyring(benchmark::State& state, bool started_ahead) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    state.SkipWithError("needs a D-Bus session with a keyring (tests/headless-env)");
    return;
  }
  test::FakeAiServer server;
  server.answer_always(test::kResponses, test::sse_answer(short_answer()));
  auto store = std::make_shared<platform::SecretServiceStore>();
  auto credentials = std::make_shared<const secrets::ProviderCredentials>(
      store, secrets::ProviderOrigins{server.openai_origin(), server.groq_origin()});
  if (!secrets::store_api_key(*store, credentials->service_name(), secrets::ProviderId::openAi, "sk-bench")) {
    state.SkipWithError("the keyring refused the key");
    return;
  }
  llm::OpenAiChatProvider provider(credentials_access(credentials, secrets::ProviderId::openAi), "gpt-6-luna",
                                   std::nullopt);
  double total_us = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    auto authorization = started_ahead ? provider.start_authorization() : std::nullopt;
    auto request = question();
    request.authorization = std::move(authorization);
    auto stream = provider.stream_chat(std::move(request), {});
    auto first = stream.next();
    const auto arrived = Clock::now();
    if (!first || !*first) state.SkipWithError("no first delta");
    total_us += std::chrono::duration<double, std::micro>(arrived - started).count();
    while (stream.next()) {
    }
  }
  (void)secrets::delete_all_api_keys(*store, credentials->service_name());
  state.counters["first_delta_us"] = total_us / static_cast<double>(state.iterations());
}

void BM_StreamChatFirstDeltaKeyringReadAtTheSend(benchmark::State& state) { first_delta_through_keyring(state, false); }
void BM_StreamChatFirstDeltaKeyringReadStartedAhead(benchmark::State& state) {
  first_delta_through_keyring(state, true);
}

struct FirstByteNoted {
  Clock::time_point arrived{};
  bool seen = false;
};

std::size_t note_first_byte(char*, std::size_t size, std::size_t count, void* user) {
  auto& noted = *static_cast<FirstByteNoted*>(user);
  if (!noted.seen) noted = {Clock::now(), true};
  return size * count;  // reads on to the body's end, so the handle keeps its connection
}

// A bare libcurl POST on one handle, which keeps its connection between
// requests: the floor the clients are held to. The options are set inside the
// timed span, as a client builds its request there too.
class BareCurlPost {
 public:
  BareCurlPost(std::string url, std::string body, const std::string& bearer, std::string ca_pem = {})
      : url_(std::move(url)), body_(std::move(body)), pem_(std::move(ca_pem)), easy_(curl_easy_init()) {
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json");
    headers_ = curl_slist_append(headers_, ("Authorization: Bearer " + bearer).c_str());
  }
  ~BareCurlPost() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(easy_);
  }
  BareCurlPost(const BareCurlPost&) = delete;
  BareCurlPost& operator=(const BareCurlPost&) = delete;

  // Microseconds from the call to the answer's first byte; a failure ends the benchmark with an error.
  double first_byte_us(benchmark::State& state) {
    FirstByteNoted noted;
    const auto started = Clock::now();
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    if (!pem_.empty()) {
      curl_blob ca{pem_.data(), pem_.size(), CURL_BLOB_COPY};
      curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &ca);
      curl_easy_setopt(easy_, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &note_first_byte);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &noted);
    if (curl_easy_perform(easy_) != CURLE_OK || !noted.seen) state.SkipWithError("bare request failed");
    return std::chrono::duration<double, std::micro>(noted.arrived - started).count();
  }

 private:
  std::string url_;
  std::string body_;
  std::string pem_;
  CURL* easy_;
  curl_slist* headers_ = nullptr;
};

void BM_BareCurlFirstByte(benchmark::State& state) {
  test::FakeAiServer server;
  server.answer_always(test::kResponses, test::sse_answer(short_answer()));
  const std::string url = server.openai_origin() + std::string(test::kResponses);
  const std::string body =
      R"({"input":[{"content":"What is a mutex?","role":"user"}],"model":"gpt-6-luna","stream":true})";
  BareCurlPost bare(url, body, "sk-bench");
  double total_us = 0;
  for (auto _ : state) total_us += bare.first_byte_us(state);
  latencies.bare_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_byte_us"] = latencies.bare_us;
}

// A TLS service whose certificate the clients trust by its PEM text.
struct TlsService {
  test::FakeAiServer server{test::HttpPeer::Scheme::Https};
  std::string pem = server.peer().certificate_pem();
  TlsService() { server.answer_always(test::kResponses, test::sse_answer(short_answer())); }
  ProviderAccess access() const {
    auto access = key_access(server.openai_origin(), "sk-bench");
    access.trusted_ca_pem = pem;
    return access;
  }
};

struct TlsLatencies {
  double warm_us = 0;
  double warmed_first_us = 0;
  double bare_us = 0;
} tls_latencies;

// Microseconds from stream_chat to the first text.
double first_delta_us(const llm::OpenAiChatProvider& provider, benchmark::State& state) {
  const auto started = Clock::now();
  auto stream = provider.stream_chat(question(), {});
  auto first = stream.next();
  const auto arrived = Clock::now();
  if (!first || !*first) state.SkipWithError("no first delta");
  while (stream.next()) {
  }
  return std::chrono::duration<double, std::micro>(arrived - started).count();
}

void BM_TlsSecondAnswerFirstDelta(benchmark::State& state) {
  TlsService service;
  llm::OpenAiChatProvider provider(service.access(), "gpt-6-luna", std::nullopt);
  first_delta_us(provider, state);
  const int handshakes = service.server.peer().handshakes();
  double total_us = 0;
  for (auto _ : state) total_us += first_delta_us(provider, state);
  tls_latencies.warm_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_delta_us"] = tls_latencies.warm_us;
  state.counters["handshakes"] = service.server.peer().handshakes() - handshakes;
}

// Each iteration is a new session: its clients are made, its connection warmed
// (not timed), then its first answer is timed; the session's end closes it all.
void BM_TlsWarmedSessionFirstDelta(benchmark::State& state) {
  TlsService service;
  double total_us = 0;
  for (auto _ : state) {
    llm::OpenAiChatProvider provider(service.access(), "gpt-6-luna", std::nullopt);
    ConnectionWarmer({service.access()}, {}).warm_all().wait();
    const double us = first_delta_us(provider, state);
    total_us += us;
    state.SetIterationTime(us / 1e6);
  }
  tls_latencies.warmed_first_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_delta_us"] = tls_latencies.warmed_first_us;
}

void BM_TlsBareCurlReusedFirstByte(benchmark::State& state) {
  TlsService service;
  const std::string url = service.server.openai_origin() + std::string(test::kResponses);
  const std::string body =
      R"({"input":[{"content":"What is a mutex?","role":"user"}],"model":"gpt-6-luna","stream":true})";
  BareCurlPost bare(url, body, "sk-bench", service.pem);
  bare.first_byte_us(state);  // opens the connection the iterations reuse
  const int handshakes = service.server.peer().handshakes();
  double total_us = 0;
  for (auto _ : state) total_us += bare.first_byte_us(state);
  tls_latencies.bare_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_byte_us"] = tls_latencies.bare_us;
  state.counters["handshakes"] = service.server.peer().handshakes() - handshakes;
}

// The three TLS cases above in turns, one of each per iteration, so that the
// load of a shared machine falls on the client and its floor alike: the medians
// and their ratios are what the goal is read from.
struct InTurns {
  double second_us = 0;
  double warmed_first_us = 0;
  double bare_us = 0;
} in_turns;

double median_us(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0 : samples[samples.size() / 2];
}

void BM_TlsAnswersAndBareInTurns(benchmark::State& state) {
  TlsService service;
  const llm::OpenAiChatProvider warm(service.access(), "gpt-6-luna", std::nullopt);
  first_delta_us(warm, state);
  const std::string url = service.server.openai_origin() + std::string(test::kResponses);
  const std::string body =
      R"({"input":[{"content":"What is a mutex?","role":"user"}],"model":"gpt-6-luna","stream":true})";
  BareCurlPost bare(url, body, "sk-bench", service.pem);
  bare.first_byte_us(state);
  std::vector<double> second;
  std::vector<double> warmed_first;
  std::vector<double> floor;
  for (auto _ : state) {
    second.push_back(first_delta_us(warm, state));
    floor.push_back(bare.first_byte_us(state));
    llm::OpenAiChatProvider session(service.access(), "gpt-6-luna", std::nullopt);
    ConnectionWarmer({service.access()}, {}).warm_all().wait();
    warmed_first.push_back(first_delta_us(session, state));
  }
  in_turns = {median_us(second), median_us(warmed_first), median_us(floor)};
  state.counters["second_us"] = in_turns.second_us;
  state.counters["warmed_first_us"] = in_turns.warmed_first_us;
  state.counters["bare_us"] = in_turns.bare_us;
}

// A new TLS connection up to the certificate check, against a peer the system
// roots do not know: the whole handshake and the CA store, and nothing else.
struct RefusedConnections {
  double client_us = 0;
  double bare_cached_us = 0;
} refused;

void BM_TlsNewConnectionClient(benchmark::State& state) {
  test::HttpPeer peer(test::HttpPeer::Scheme::Https);
  const net::HttpClient client;
  double total_us = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    auto reply = client.send(net::Request{.url = peer.url("/")});
    total_us += std::chrono::duration<double, std::micro>(Clock::now() - started).count();
    if (reply || reply.error().kind != net::HttpErrorKind::Connect) state.SkipWithError("the peer was not refused");
  }
  refused.client_us = total_us / static_cast<double>(state.iterations());
  state.counters["connection_us"] = refused.client_us;
}

void bare_new_connection(benchmark::State& state, bool cache_the_bundle) {
  test::HttpPeer peer(test::HttpPeer::Scheme::Https);
  const std::string url = peer.url("/");
  CURL* easy = curl_easy_init();
  double total_us = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (cache_the_bundle) curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    if (curl_easy_perform(easy) != CURLE_PEER_FAILED_VERIFICATION) state.SkipWithError("the peer was not refused");
    total_us += std::chrono::duration<double, std::micro>(Clock::now() - started).count();
  }
  curl_easy_cleanup(easy);
  const double us = total_us / static_cast<double>(state.iterations());
  if (cache_the_bundle) refused.bare_cached_us = us;
  state.counters["connection_us"] = us;
}

void BM_TlsNewConnectionBareCurlCachedBundle(benchmark::State& state) { bare_new_connection(state, true); }
void BM_TlsNewConnectionBareCurlDefaults(benchmark::State& state) { bare_new_connection(state, false); }

// The readers below are fed in pieces of this size, as a transfer hands them on.
constexpr std::size_t kReaderChunk = 16 * 1024;

// Reads `body` with the own-key answer reader, once per iteration.
void read_answer_stream(benchmark::State& state, const std::string& body) {
  for (auto _ : state) {
    llm::AnswerStreamReader reader;
    std::size_t pieces = 0;
    for (std::size_t at = 0; at < body.size(); at += kReaderChunk) {
      auto progress = reader.feed(std::string_view(body).substr(at, kReaderChunk), [&](llm::AnswerEvent&&) {
        ++pieces;
        return true;
      });
      if (!progress) state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_AnswerStreamParsing(benchmark::State& state) {
  std::string body;
  while (body.size() < (8U << 20)) body += test::chat_delta("Mutual exclusion keeps two threads apart. ");
  body += test::sse_done();
  read_answer_stream(state, body);
}

// The managed service over HTTPS, signed in and checked once, so that every
// answer below starts with a cached token.
struct ManagedPeer {
  test::FakeManagedService service;
  std::shared_ptr<account::AccountState> account =
      test::signed_in_account(service, std::make_shared<platform::MemoryCredentialStore>());
  std::shared_ptr<const account::ManagedContext> context;
  ManagedPeer() {
    service.state().answer_pieces = {"A mutex ", "guards shared state."};
    if (auto ready = account::check_managed_ready(account)) context = *ready;
  }
};

struct ManagedLatencies {
  double client_us = 0;
  double bare_us = 0;
} managed_latencies;

void BM_ManagedStreamChatFirstPiece(benchmark::State& state) {
  ManagedPeer peer;
  if (!peer.context) return state.SkipWithError("the service is not ready");
  account::ManagedChatProvider provider(peer.context);
  double total_us = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    auto stream = provider.stream_chat(question(), {});
    std::optional<ChatStreamItem> first;
    while ((first = stream.next()) && *first && (**first).text.empty()) {
    }
    const auto arrived = Clock::now();
    if (!first || !*first) state.SkipWithError("no first piece");
    total_us += std::chrono::duration<double, std::micro>(arrived - started).count();
    while (stream.next()) {
    }
  }
  managed_latencies.client_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_piece_us"] = managed_latencies.client_us;
}

void BM_ManagedBareCurlFirstByte(benchmark::State& state) {
  ManagedPeer peer;
  if (!peer.context) return state.SkipWithError("the service is not ready");
  const std::string url = peer.service.origin() + "/v1/ai/answers";
  const std::string body =
      R"({"instructions":"Answer briefly.","messages":[{"content":"What is a mutex?","role":"user"}]})";
  BareCurlPost bare(url, body, peer.service.access_tokens().back(), peer.service.certificate_pem());
  double total_us = 0;
  for (auto _ : state) total_us += bare.first_byte_us(state);
  managed_latencies.bare_us = total_us / static_cast<double>(state.iterations());
  state.counters["first_byte_us"] = managed_latencies.bare_us;
  state.counters["managed_added_us"] = managed_latencies.client_us - managed_latencies.bare_us;
}

// One chat-completions stream of CRLF lines just within the managed reader's
// limit, read in 16 KiB chunks by either reader.
std::string managed_sized_stream() {
  const std::string done = "data: [DONE]\r\n\r\n";
  std::string event = test::chat_delta("Mutual exclusion keeps two threads apart. ");
  std::string crlf;
  for (char c : event) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string body;
  while (body.size() + crlf.size() + done.size() <= account::kMaxAnswerStreamBytes) body += crlf;
  return body + done;
}

void BM_ManagedLineReader(benchmark::State& state) {
  const std::string body = managed_sized_stream();
  for (auto _ : state) {
    std::size_t pieces = 0;
    account::AnswerLines lines([&](std::string) { return ++pieces > 0; });
    for (std::size_t at = 0; at < body.size(); at += kReaderChunk) {
      if (!lines.feed(std::string_view(body).substr(at, kReaderChunk))) state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_OwnKeyReaderOnTheManagedStream(benchmark::State& state) {
  const std::string body = managed_sized_stream();
  read_answer_stream(state, body);
}

// A bare HTTP/1.1 listener that notes when the first byte of each request
// arrives and answers every request with one small transcription.
class FirstByteServer {
 public:
  FirstByteServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    origin_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    acceptor_ = std::thread([this] {
      for (int connection; (connection = accept(listener_, nullptr, nullptr)) >= 0;) {
        std::lock_guard lock(mutex_);
        connections_.push_back(connection);
        workers_.emplace_back([this, connection] { serve(connection); });
      }
    });
  }
  ~FirstByteServer() {
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    std::lock_guard lock(mutex_);
    for (int connection : connections_) shutdown(connection, SHUT_RDWR);
    for (auto& worker : workers_) worker.join();
    for (int connection : connections_) close(connection);
  }
  const std::string& origin() const { return origin_; }
  Clock::time_point first_byte() const { return Clock::time_point(Clock::duration(first_byte_.load())); }

 private:
  void serve(int connection) {
    std::string pending;
    std::vector<char> buffer(65536);
    while (true) {
      const auto header_end = pending.find("\r\n\r\n");
      if (header_end != std::string::npos) {
        const auto at = pending.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(pending.substr(at + 16));
        if (pending.size() >= header_end + 4 + length) {
          pending.erase(0, header_end + 4 + length);
          const std::string body = R"({"text":"Saya membangun ulang layanan penagihan."})";
          const std::string answer =
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\n\r\n" + body;
          if (write(connection, answer.data(), answer.size()) < 0) return;
          continue;
        }
      }
      const ssize_t got = read(connection, buffer.data(), buffer.size());
      if (got <= 0) return;
      if (pending.empty()) first_byte_.store(Clock::now().time_since_epoch().count());
      pending.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }

  int listener_ = -1;
  std::string origin_;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> workers_;
  std::atomic<Clock::rep> first_byte_{0};
};

void BM_TranscribeToFirstByte(benchmark::State& state) {
  FirstByteServer server;
  stt::CloudTranscriptionProvider provider(key_access(server.origin(), "sk-bench"), "whisper-1",
                                           secrets::ProviderId::openAi);
  TranscriptionRequest request;
  request.wav =
      std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(std::vector<float>(4 * 16000, 0.2F)));
  request.duration_ms = 4000;
  for (auto _ : state) {
    const auto handed = Clock::now();
    auto result = provider.transcribe(request, {});
    if (!result) state.SkipWithError("transcription failed");
    state.SetIterationTime(std::chrono::duration<double>(server.first_byte() - handed).count());
  }
}

BENCHMARK(BM_StreamChatFirstDelta)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareCurlFirstByte)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TlsSecondAnswerFirstDelta)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TlsWarmedSessionFirstDelta)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseManualTime();
BENCHMARK(BM_TlsBareCurlReusedFirstByte)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TlsAnswersAndBareInTurns)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_TlsNewConnectionClient)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TlsNewConnectionBareCurlCachedBundle)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TlsNewConnectionBareCurlDefaults)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ManagedStreamChatFirstPiece)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ManagedBareCurlFirstByte)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_StreamChatFirstDeltaKeyringReadAtTheSend)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_StreamChatFirstDeltaKeyringReadStartedAhead)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_AnswerStreamParsing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedLineReader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnKeyReaderOnTheManagedStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranscribeToFirstByte)->Unit(benchmark::kMicrosecond)->UseManualTime();

struct AfterSilence {
  double rewarmed_us = 0;
  double cold_us = 0;
  double warm_us = 0;
} after_silence;

// Each iteration waits out two silences past a one-second idle limit, so it runs
// a few times only; the medians are printed.
void BM_TlsTranscriptionAfterASilence(benchmark::State& state) {
  constexpr std::chrono::seconds kIdleLimit{1};
  // libcurl counts idle time in whole seconds: past this it closes the connection.
  constexpr auto kSilence = kIdleLimit + std::chrono::milliseconds(1100);
  net::set_idle_connection_limit(kIdleLimit);
  TlsService service;
  service.server.answer_always(test::kOpenAiTranscriptions, test::json_answer({{"text", "next question"}}));
  const stt::CloudTranscriptionProvider provider(service.access(), "whisper-1", secrets::ProviderId::openAi);
  const ConnectionWarmer warmer({service.access()}, {});
  TranscriptionRequest request;
  request.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(std::vector<float>(16000, 0.2F)));
  request.duration_ms = 1000;
  const auto timed_us = [&] {
    const auto started = Clock::now();
    if (!provider.transcribe(request, {})) state.SkipWithError("transcription failed");
    return std::chrono::duration<double, std::micro>(Clock::now() - started).count();
  };
  warmer.warm_all().wait();
  timed_us();
  std::vector<double> rewarmed;
  std::vector<double> cold;
  std::vector<double> warm;
  for (auto _ : state) {
    std::this_thread::sleep_for(kSilence);
    warmer.rewarm().wait();  // at the speech onset, a second ahead of its end
    rewarmed.push_back(timed_us());
    std::this_thread::sleep_for(kSilence);
    cold.push_back(timed_us());
    warm.push_back(timed_us());
    state.SetIterationTime(rewarmed.back() / 1e6);
  }
  net::set_idle_connection_limit(std::chrono::seconds(90));
  after_silence = {median_us(rewarmed), median_us(cold), median_us(warm)};
  state.counters["rewarmed_us"] = after_silence.rewarmed_us;
  state.counters["cold_us"] = after_silence.cold_us;
  state.counters["warm_us"] = after_silence.warm_us;
}

BENCHMARK(BM_TlsTranscriptionAfterASilence)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace parlune::ai

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  using parlune::ai::latencies;
  if (latencies.client_us > 0 && latencies.bare_us > 0) {
    std::printf("first delta: client %.0f us, bare libcurl %.0f us, ratio %.2f, extra %.0f us\n", latencies.client_us,
                latencies.bare_us, latencies.client_us / latencies.bare_us, latencies.client_us - latencies.bare_us);
  }
  using parlune::ai::tls_latencies;
  if (tls_latencies.bare_us > 0) {
    std::printf(
        "TLS first delta: second answer %.0f us (%.2fx), warmed first answer %.0f us (%.2fx), bare reused %.0f us\n",
        tls_latencies.warm_us, tls_latencies.warm_us / tls_latencies.bare_us, tls_latencies.warmed_first_us,
        tls_latencies.warmed_first_us / tls_latencies.bare_us, tls_latencies.bare_us);
  }
  using parlune::ai::in_turns;
  if (in_turns.bare_us > 0) {
    std::printf(
        "TLS first delta in turns (medians): second answer %.0f us (%.2fx), warmed first answer %.0f us (%.2fx), "
        "bare reused %.0f us\n",
        in_turns.second_us, in_turns.second_us / in_turns.bare_us, in_turns.warmed_first_us,
        in_turns.warmed_first_us / in_turns.bare_us, in_turns.bare_us);
  }
  using parlune::ai::after_silence;
  if (after_silence.warm_us > 0) {
    std::printf(
        "TLS transcription after a silence past the idle limit (medians): re-warmed at the onset %.0f us (%.2fx), "
        "without %.0f us (%.2fx), warm %.0f us\n",
        after_silence.rewarmed_us, after_silence.rewarmed_us / after_silence.warm_us, after_silence.cold_us,
        after_silence.cold_us / after_silence.warm_us, after_silence.warm_us);
  }
  using parlune::ai::refused;
  if (refused.client_us > 0 && refused.bare_cached_us > 0) {
    std::printf("new TLS connection: client %.0f us, bare libcurl with a cached bundle %.0f us, ratio %.2f\n",
                refused.client_us, refused.bare_cached_us, refused.client_us / refused.bare_cached_us);
  }
  benchmark::Shutdown();
  return 0;
}
