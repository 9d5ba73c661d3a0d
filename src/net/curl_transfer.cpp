#include "net/curl_transfer.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace parlune::net {

namespace {

using Clock = std::chrono::steady_clock;

// Socket events, curl's own timers and cancellation end a wait; nothing else
// needs a periodic look.
constexpr std::chrono::milliseconds kLongestWait{3'600'000};

// Once the handler has what it wants, the rest of the body is read and dropped,
// so that the connection stays open for the next request; a peer that holds the
// body open or sends much more loses the connection instead.
constexpr std::chrono::milliseconds kDrainTime{100};
constexpr std::size_t kDrainBytes = 64 * 1024;

}  // namespace

struct CurlTransfer::State {
  State(CURL* easy, KeptSockets& sockets, const TransferLimits& limits, const StreamHandler& handler)
      : easy(easy), sockets(sockets), limits(limits), handler(handler) {}

  CURL* easy;
  KeptSockets& sockets;
  const TransferLimits& limits;
  const StreamHandler& handler;
  ResponseHead head;
  bool head_delivered = false;
  std::size_t received = 0;
  curl_off_t uploaded = 0;
  Clock::time_point last_activity = Clock::now();
  std::optional<HttpError> failure;  // a callback ended the transfer for this reason
  int sends = 0;                     // times the request went on the wire
  bool redirecting = false;          // a followed redirect's head ended: the next send is its hop
  bool repeat_on_new = false;        // a kept connection answered 408: the request goes again
  bool stopped = false;              // the handler asked to stop: the body is being drained
  Clock::time_point drain_end{};
  std::size_t drained = 0;
  std::exception_ptr exception;  // thrown by the handler, rethrown once curl is out of the way
  // While advance runs: its reader's condition. Once it holds, the next piece is
  // held back (curl keeps it), so that the reader gets what it waits for before
  // the rest of what has arrived is read.
  const std::function<bool()>* ready = nullptr;
  bool paused = false;

  void stop() {
    stopped = true;
    drain_end = Clock::now() + kDrainTime;
  }

  // Counts bytes read after the stop; false once they pass the bound.
  bool drain(std::size_t length) {
    drained += length;
    return drained <= kDrainBytes;
  }

  bool deliver_head() {
    head_delivered = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    return !handler.on_head || handler.on_head(head);
  }
};

namespace {

using Transfer = CurlTransfer::State;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The head goes to the handler as soon as its block ends, so a failure before
// the first body byte is seen as what it is: a failure of the body.
bool head_ended(Transfer& transfer) {
  // After a stop, nobody waits for a head any more.
  if (transfer.stopped || transfer.head_delivered) return true;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return true;  // an interim answer
  const bool redirect = status >= 300 && status < 400 && transfer.head.headers.get("location");
  if (redirect && transfer.limits.follows_redirects) {
    transfer.redirecting = true;  // curl goes on to the next hop
    return true;
  }
  // A server may end an idle connection with 408 and so say it never took the
  // request: on a kept connection that is a close before the answer.
  if (status == 408 && !transfer.sockets.opened_connection() && !transfer.limits.once) {
    transfer.repeat_on_new = true;
    return false;
  }
  // A handler that wants no body has the body drained, as after a stop in the body.
  if (!transfer.deliver_head()) {
    transfer.stop();
    return true;
  }
  const auto& cap = transfer.limits.max_body_bytes;
  const auto announced = announced_length(transfer.head);
  if (cap && announced && *announced > *cap) {
    transfer.failure = too_large_error(*cap);
    return false;
  }
  return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  transfer.last_activity = Clock::now();
  std::string_view line(data, length);
  // Each response of the exchange (interim, redirect hop, final) starts afresh.
  if (line.starts_with("HTTP/")) {
    transfer.head.headers.clear();
    return length;
  }
  try {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      // The blank line ending the block.
      return trim(line).empty() && !head_ended(transfer) ? 0 : length;
    }
    transfer.head.headers.add(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  } catch (...) {
    transfer.exception = std::current_exception();
    return 0;
  }
  return length;
}

bool reader_ready(const Transfer& transfer) { return transfer.ready && *transfer.ready && (*transfer.ready)(); }

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  transfer.last_activity = Clock::now();
  try {
    if (transfer.stopped) return transfer.drain(length) ? length : 0;
    if (reader_ready(transfer)) {
      transfer.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (!transfer.head_delivered && !transfer.deliver_head()) {
      transfer.stop();
      return transfer.drain(length) ? length : 0;
    }
    const auto& cap = transfer.limits.max_body_bytes;
    if (cap && length > *cap - transfer.received) {
      transfer.failure = too_large_error(*cap);
      return 0;
    }
    transfer.received += length;
    if (!transfer.handler.on_body(std::string_view(data, length))) {
      transfer.stop();
    } else if (reader_ready(transfer) && curl_easy_pause(transfer.easy, CURLPAUSE_RECV) == CURLE_OK) {
      transfer.paused = true;  // nothing more is read before the reader has what it waited for
    }
  } catch (...) {
    transfer.exception = std::current_exception();
    return 0;
  }
  return length;
}

// Called each time the request is about to go out. Past the first, without a
// redirect between, curl repeats it because a kept connection closed before a
// whole status line came: that is allowed only when no byte of an answer came
// in and the request may go twice.
int on_prereq(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  const bool hop = std::exchange(transfer.redirecting, false);
  if (transfer.sends++ > 0 && !hop) {
    if (transfer.limits.once) {
      transfer.failure = HttpError{HttpErrorKind::Transport, "the connection closed before the answer"};
      return CURL_PREREQFUNC_ABORT;
    }
    if (transfer.sockets.received_since_sent()) {
      transfer.failure = HttpError{HttpErrorKind::Transport, "the connection closed during the answer"};
      return CURL_PREREQFUNC_ABORT;
    }
  }
  transfer.sockets.request_sent();
  return CURL_PREREQFUNC_OK;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (uploaded != transfer.uploaded) {
    transfer.uploaded = uploaded;
    transfer.last_activity = Clock::now();
  }
  return 0;
}

HttpError cancelled_error() { return HttpError{HttpErrorKind::Cancelled, "request cancelled"}; }

HttpError transport_error(std::string_view reason) {
  return HttpError{HttpErrorKind::Transport, "transfer failed: " + std::string(reason)};
}

HttpError curl_error(CURLcode code) {
  std::string reason = curl_easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return HttpError{HttpErrorKind::Connect, "could not connect: " + reason};
    // Total and inactivity limits are ours, so a time-out from curl is its connect limit.
    case CURLE_OPERATION_TIMEDOUT: return HttpError{HttpErrorKind::ConnectTimeout, "timed out while connecting"};
    // The request URL was checked before sending, so only a redirect can get here.
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpError{HttpErrorKind::Redirect, "refused a redirect that is not https"};
    case CURLE_TOO_MANY_REDIRECTS: return HttpError{HttpErrorKind::Redirect, "too many redirects"};
    default: return transport_error(reason);
  }
}

std::optional<Clock::time_point> next_wake(const Transfer& transfer) {
  if (transfer.stopped) return transfer.drain_end;
  std::optional<Clock::time_point> wake = transfer.limits.deadline;
  if (transfer.limits.inactivity) {
    auto idle_end = transfer.last_activity + *transfer.limits.inactivity;
    if (!wake || idle_end < *wake) wake = idle_end;
  }
  if (auto arrival = transfer.limits.arrival ? transfer.limits.arrival->pending() : std::nullopt) {
    if (!wake || *arrival < *wake) wake = arrival;
  }
  return wake;
}

std::optional<HttpError> exceeded_limit(const Transfer& transfer, Clock::time_point now) {
  const auto& limits = transfer.limits;
  if (limits.deadline && now >= *limits.deadline) {
    return HttpError{HttpErrorKind::TotalTimeout, "request timed out"};
  }
  if (limits.inactivity && now >= transfer.last_activity + *limits.inactivity) {
    return HttpError{HttpErrorKind::InactivityTimeout, "no data sent or received within the time limit"};
  }
  if (auto arrival = limits.arrival ? limits.arrival->pending() : std::nullopt; arrival && now >= *arrival) {
    return HttpError{HttpErrorKind::ArrivalTimeout, "the awaited response did not arrive in time"};
  }
  return std::nullopt;
}

CURLcode finished_code(CURLM* multi, CURL* easy) {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) return message->data.result;
  }
  return CURLE_OK;
}

}  // namespace

HttpError too_large_error(std::size_t max_body_bytes) {
  return HttpError{HttpErrorKind::TooLarge, "response body exceeds " + std::to_string(max_body_bytes) + " bytes"};
}

CurlTransfer::CurlTransfer(CURL* easy, CURLM* multi, KeptSockets& sockets, TransferLimits limits,
                           const StreamHandler& handler, rt::CancellationToken token)
    : multi_(multi),
      limits_(limits),
      token_(std::move(token)),
      transfer_(std::make_unique<State>(easy, sockets, limits_, handler)) {}

CurlTransfer::~CurlTransfer() {
  if (added_) curl_multi_remove_handle(multi_, transfer_->easy);
}

std::optional<HttpError> CurlTransfer::begin() {
  if (token_.is_cancelled()) return cancelled_error();
  CURL* easy = transfer_->easy;
  Transfer* transfer = transfer_.get();
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &on_prereq);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer);
  transfer->sockets.transfer_started();
  if (CURLMcode code = curl_multi_add_handle(multi_, easy); code != CURLM_OK) {
    return transport_error(curl_multi_strerror(code));
  }
  added_ = true;
  return std::nullopt;
}

std::optional<HttpError> CurlTransfer::repeat_on_new_connection() {
  Transfer& transfer = *transfer_;
  curl_multi_remove_handle(multi_, transfer.easy);
  added_ = false;
  transfer.head = ResponseHead{};
  transfer.sends = 0;
  transfer.redirecting = false;
  transfer.repeat_on_new = false;
  transfer.sockets.transfer_started();
  curl_easy_setopt(transfer.easy, CURLOPT_FRESH_CONNECT, 1L);
  if (CURLMcode code = curl_multi_add_handle(multi_, transfer.easy); code != CURLM_OK) {
    return transport_error(curl_multi_strerror(code));
  }
  added_ = true;
  return std::nullopt;
}

void CurlTransfer::stop() {
  if (!transfer_->stopped) transfer_->stop();
}

bool CurlTransfer::advance(const std::function<bool()>& ready, const rt::CancellationToken* wait) {
  if (ended_) return false;
  Transfer& transfer = *transfer_;
  auto wake = [multi = multi_] { curl_multi_wakeup(multi); };
  const auto cancelled = token_.on_cancel(wake);
  const auto waited = wait ? wait->on_cancel(wake) : rt::CancellationToken::Registration{};
  struct Reading {
    Transfer& transfer;
    ~Reading() { transfer.ready = nullptr; }
  } reading{transfer};
  transfer.ready = &ready;
  auto end = [&](std::optional<HttpError> stop, CURLcode code = CURLE_OK) {
    ended_ = true;
    stop_ = std::move(stop);
    code_ = stop_ || code != CURLE_OK ? code : finished_code(multi_, transfer.easy);
    curl_multi_remove_handle(multi_, transfer.easy);
    added_ = false;
    return false;
  };
  while (true) {
    if (transfer.paused) {
      // The piece held back goes to the handler now, within this call.
      transfer.paused = false;
      if (CURLcode code = curl_easy_pause(transfer.easy, CURLPAUSE_CONT); code != CURLE_OK) {
        return end(std::nullopt, code);
      }
    }
    int running = 0;
    if (CURLMcode code = curl_multi_perform(multi_, &running); code != CURLM_OK) {
      return end(transport_error(curl_multi_strerror(code)));
    }
    if (running == 0) {
      if (!transfer.repeat_on_new) return end(std::nullopt);
      (void)finished_code(multi_, transfer.easy);
      if (auto refused = repeat_on_new_connection()) return end(std::move(refused));
      continue;
    }
    if (token_.is_cancelled()) return end(cancelled_error());
    auto now = Clock::now();
    // The caller has its answer: only the drain's own bound applies now.
    if (transfer.stopped) {
      if (now >= transfer.drain_end) return end(transport_error("the rest of the body did not come in time"));
    } else if (auto limit = exceeded_limit(transfer, now)) {
      return end(std::move(limit));
    }
    if ((ready && ready()) || (wait && wait->is_cancelled())) return true;
    auto longest = kLongestWait;
    if (auto next = next_wake(transfer)) {
      longest =
          std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*next - now), std::chrono::milliseconds(0), longest);
    }
    if (CURLMcode code = curl_multi_poll(multi_, nullptr, 0, static_cast<int>(longest.count()), nullptr);
        code != CURLM_OK) {
      return end(transport_error(curl_multi_strerror(code)));
    }
  }
}

Result<ResponseHead, HttpError> CurlTransfer::finish() {
  Transfer& transfer = *transfer_;
  if (transfer.exception) std::rethrow_exception(transfer.exception);
  // However the drain ended, the handler has had all it asked for.
  if (transfer.stopped) return std::move(transfer.head);
  if (stop_) return unexpected(std::move(*stop_));
  if (transfer.failure) return unexpected(std::move(*transfer.failure));
  if (code_ != CURLE_OK) return unexpected(curl_error(code_));
  if (!transfer.head_delivered) transfer.deliver_head();
  return std::move(transfer.head);
}

}  // namespace parlune::net
