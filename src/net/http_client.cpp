/*
 * Turns a checked request into a configured libcurl handle and drives the exchange to its end.
 * send collects the body through stream, stream loops over an open exchange, and open does the
 * setup: it leases a handle from the shared pool, sets the options, headers and body, then starts
 * a CurlTransfer. What curl reads by pointer during the transfer has to stay alive that long, so
 * the lease or the stream's state holds the lists and forms built here, while the request's own
 * bytes stay with the caller.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <new>

#include "base/wipe_secret.h"
#include "net/curl_pool.h"
#include "net/curl_transfer.h"
#include "net/request_check.h"
#include "net/url.h"

namespace parlune::net {

namespace {

// The request's own setting wins over the client's: with 5 s in the request and 30 s in the
// options, 5 s applies. With neither set, the result is empty and no limit is put in place.
template <class T>
std::optional<T> either(const std::optional<T>& first, const std::optional<T>& second) {
  return first ? first : second;
}

curl_slist* header_list(const Headers& headers) {
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list(nullptr, &curl_slist_free_all);
  auto append = [&](const std::string& line) {
    // On failure curl returns null and leaves the old list alone, so `list` still owns it and
    // frees it as the exception leaves.
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (!longer) throw std::bad_alloc();
    // The longer list contains the old nodes, so the old pointer is let go first; a plain reset
    // would free nodes still in use.
    list.release();
    list.reset(longer);
  };
  for (const auto& [name, value] : headers) {
    // "Name;" is curl's way to send a field with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    const base::WipeOnExit wipe(line);  // the line may hold a key
    append(line);
  }
  // No "Expect: 100-continue" round trip before larger bodies.
  append("Expect:");
  return list.release();
}

curl_mime* form_body(CURL* easy, const MultipartForm& form) {
  // Owned here until the form is complete, so a failure halfway frees the parts already added. The
  // caller takes over the finished form.
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(easy), &curl_mime_free);
  if (!mime) throw std::bad_alloc();
  for (const auto& part : form.parts) {
    curl_mimepart* out = curl_mime_addpart(mime.get());
    if (!out) throw std::bad_alloc();
    if (const auto* field = std::get_if<FormField>(&part)) {
      curl_mime_name(out, field->name.c_str());
      curl_mime_data(out, field->value.data(), field->value.size());
    } else {
      const auto& file = std::get<FormFile>(part);
      curl_mime_name(out, file.name.c_str());
      curl_mime_filename(out, file.file_name.c_str());
      if (!file.content_type.empty()) curl_mime_type(out, file.content_type.c_str());
      curl_mime_data(out, file.data.data(), file.data.size());
    }
  }
  return mime.release();
}

// Plain bytes are not copied: curl reads them from the request while sending, so the request must
// outlive the transfer. The explicit size lets a body contain zero bytes, which curl would
// otherwise take as its end.
void set_body(CurlPool::Lease& lease, const Request& request) {
  CURL* easy = lease.easy();
  if (const auto* bytes = std::get_if<std::string>(&request.body)) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes->size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes->data());
  } else if (const auto* shared = std::get_if<SharedBytes>(&request.body)) {
    // A null shared pointer counts as an empty body and is not dereferenced below.
    const auto size = *shared ? (*shared)->size() : 0;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, size == 0 ? "" : reinterpret_cast<const char*>((*shared)->data()));
  } else if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
    curl_mime* mime = form_body(easy, *form);
    lease.keep(mime);
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
  } else if (request.method == Method::Post) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
  }
  bool has_body = !std::holds_alternative<std::monostate>(request.body);
  // Setting a body switches curl to POST, so a GET that carries one needs its method name put
  // back.
  if (request.method == Method::Get && has_body) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
}

// Filling in the default port gives an https URL without a port and one that names 443 the same
// pool key, hence the same idle connections.
std::string port_of(const Url& url) { return url.port.value_or(url.scheme == "https" ? "443" : "80"); }

// The slots of one origin hold that origin's idle connections.
std::string pool_key(const Url& url, const std::string& trust) {
  return url.scheme + "://" + url.host + ":" + port_of(url) + trust;
}

#ifdef PARLUNE_TESTING
// The CURLOPT_CONNECT_TO line for the URL, when one of the entries names its host.
std::optional<std::string> connect_to_entry(const std::vector<ConnectTo>& entries, const Url& url) {
  const std::string port = port_of(url);
  for (const auto& entry : entries) {
    // The added dot keeps the match to whole labels: an entry for "b.test" covers "a.b.test" but
    // not "ab.test". The first entry that matches host and port wins.
    const bool on_domain = url.host == entry.domain || url.host.ends_with("." + entry.domain);
    if (on_domain && port == entry.port) return url.host + ":" + port + ":" + entry.peer;
  }
  return std::nullopt;
}
#endif

}  // namespace

HttpClient::HttpClient(ClientOptions options) : options_(std::move(options)), pool_(CurlPool::process_pool()) {
#ifdef PARLUNE_TESTING
  // A connection verified against other roots is never handed to this client.
  if (!options_.trusted_ca_pem.empty())
    trust_key_ = " " + std::to_string(std::hash<std::string>{}(options_.trusted_ca_pem));
#endif
}

HttpClient::~HttpClient() = default;

Result<Response, HttpError> HttpClient::send(const Request& request, const rt::CancellationToken& token) const {
  Response response;
  StreamHandler collect{nullptr, [&](std::string_view piece) {
                          response.body.append(piece);
                          return true;
                        }};
  auto head = stream(request, collect, token);
  if (!head) return unexpected(std::move(head.error()));
  // Assigns just the head part of the response, leaving the body collected above in place.
  static_cast<ResponseHead&>(response) = std::move(*head);
  return response;
}

// Member order matters: the lease is taken from `pool`, so that comes first, and destruction runs
// in reverse, ending the transfer while its handle and lists still exist.
struct HttpStream::State {
  State(std::shared_ptr<CurlPool> owner, std::string key)
      : pool(std::move(owner)), lease(pool->lease(std::move(key))) {}
  // A stream may outlive its client (the rest of a left answer is drained on
  // the task pool), so it keeps the connection pool its lease belongs to.
  std::shared_ptr<CurlPool> pool;
  CurlPool::Lease lease;
  // Freed before the lease resets the handle, after the transfer.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> connect_to{nullptr, &curl_slist_free_all};
  // Empty until open has set the handle's options. The stream's methods use it unchecked, so a
  // stream must come from open and not have been moved from.
  std::optional<CurlTransfer> transfer;
};

HttpStream::HttpStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moves and the destructor are defined here because deleting a State needs its full type,
// which the header only declares.
HttpStream::HttpStream(HttpStream&&) noexcept = default;
HttpStream& HttpStream::operator=(HttpStream&&) noexcept = default;
HttpStream::~HttpStream() = default;

bool HttpStream::advance(const std::function<bool()>& ready, const rt::CancellationToken* wait) {
  return state_->transfer->advance(ready, wait);
}

void HttpStream::stop() { state_->transfer->stop(); }

Result<ResponseHead, HttpError> HttpStream::finish() { return state_->transfer->finish(); }

Result<ResponseHead, HttpError> HttpClient::stream(const Request& request, const StreamHandler& handler,
                                                   const rt::CancellationToken& token) const {
  auto exchange = open(request, handler, token);
  if (!exchange) return unexpected(std::move(exchange.error()));
  // With no condition and no wait token, the loop runs until advance reports the end, which finish
  // requires.
  while (exchange->advance({})) {
  }
  return exchange->finish();
}

Result<HttpStream, HttpError> HttpClient::open(const Request& request, const StreamHandler& handler,
                                               const rt::CancellationToken& token) const {
  auto url = check_request(request);
  if (!url) return unexpected(std::move(url.error()));
  // Taken before the lease, so time spent getting a handle and setting it up counts towards the
  // total deadline.
  auto started = std::chrono::steady_clock::now();

  // The state lives on the heap, so moving the HttpStream moves one pointer and the addresses
  // given to curl and the transfer stay valid.
  auto state = std::make_unique<HttpStream::State>(pool_, pool_key(*url, trust_key_));
  CurlPool::Lease& lease = state->lease;
  CURL* easy = lease.easy();
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // libcurl keeps the parsed CA bundle for the next connection only when no CA
  // directory is set; the bundle holds the same roots, so trust is unchanged.
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
  // several threads run transfers.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (options_.max_redirects > 0) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options_.max_redirects));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  if (auto connect = either(request.timeouts.connect, options_.timeouts.connect)) {
    // Zero does not mean "at once" here: libcurl then falls back to its own default connect
    // timeout.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect->count()));
  }
  if (options_.tcp_keepalive) {
    auto seconds = static_cast<long>(options_.tcp_keepalive->count());
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, seconds);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, seconds);
  }
  // A kept connection may turn out to be closed, which calls for a repeat; a request that must go
  // out once therefore starts on a new one.
  if (request.once) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
#ifdef PARLUNE_TESTING
  if (!options_.trusted_ca_pem.empty()) {
    // The copy flag makes curl take its own copy of the certificates, so this local blob may go
    // out of scope.
    curl_blob pem{const_cast<char*>(options_.trusted_ca_pem.data()), options_.trusted_ca_pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &pem);
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  }
  if (auto redirect = connect_to_entry(options_.connect_to, *url)) {
    // curl keeps the pointer and does not copy the list, so the state owns it for as long as the
    // transfer runs.
    state->connect_to.reset(curl_slist_append(nullptr, redirect->c_str()));
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, state->connect_to.get());
  }
#endif
  curl_slist* headers = header_list(request.headers);
  // header_list gave up ownership and curl stores just the pointer, so the list goes to the lease
  // before anything else can fail.
  lease.keep(headers);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  set_body(lease, request);

  TransferLimits limits;
  if (auto total = either(request.timeouts.total, options_.timeouts.total)) limits.deadline = started + *total;
  limits.inactivity = either(request.timeouts.inactivity, options_.timeouts.inactivity);
  limits.max_body_bytes = request.max_body_bytes;
  limits.arrival = request.arrival;
  limits.follows_redirects = options_.max_redirects > 0;
  limits.once = request.once;
  // Built last, once the handle is fully configured, and inside the state so that it is destroyed
  // before the lease.
  auto& transfer = state->transfer.emplace(easy, lease.multi(), lease.sockets(), limits, handler, token);
  // If the start is refused, returning drops the state, which ends the transfer and then gives up
  // the lease.
  if (auto refused = transfer.begin()) return unexpected(std::move(*refused));
  return HttpStream(std::move(state));
}

// Uses the same key as open, so it looks at the connections a request would draw from. The answer
// holds for this moment: another thread may take the connection before the caller sends.
bool HttpClient::has_warm_connection(const std::string& url) const {
  auto parsed = parse_url(url);
  return parsed && pool_->has_warm(pool_key(*parsed, trust_key_));
}

}  // namespace parlune::net
