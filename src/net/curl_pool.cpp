#include "net/curl_pool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "base/wipe_secret.h"
#include "net/http_client.h"

namespace parlune::net {

namespace {

// Idle slots kept beyond this are closed, the least recently used first: a burst
// of parallel requests does not hold its connections for the rest of the run.
constexpr std::size_t kMaxIdleSlots = 8;

// Most services close a connection idle for two minutes; this stays below.
constexpr std::chrono::seconds kIdleConnectionLimit{90};
std::atomic<std::chrono::seconds::rep> idle_limit_seconds{kIdleConnectionLimit.count()};

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::bad_alloc();
  });
}

}  // namespace

CurlPool::CurlPool() {
  init_curl_once();
  share_ = curl_share_init();
  if (!share_) throw std::bad_alloc();
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlPool::lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlPool::unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  // Connections are not shared: libcurl does not support that across threads.
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlPool::~CurlPool() {
  for (const IdleSlot& idle : idle_) destroy(idle.slot);
  curl_share_cleanup(share_);
}

std::chrono::seconds idle_connection_limit() { return std::chrono::seconds(idle_limit_seconds.load()); }

#ifdef PARLUNE_TESTING
void set_idle_connection_limit(std::chrono::seconds limit) { idle_limit_seconds.store(limit.count()); }
#endif

std::shared_ptr<CurlPool> CurlPool::process_pool() {
  static std::mutex mutex;
  static std::weak_ptr<CurlPool> current;
  std::lock_guard guard(mutex);
  auto pool = current.lock();
  if (!pool) {
    pool = std::make_shared<CurlPool>();
    current = pool;
  }
  return pool;
}

CurlPool::Lease CurlPool::lease(std::string key) {
  Slot slot;
  {
    std::lock_guard guard(mutex_);
    auto last = std::find_if(idle_.rbegin(), idle_.rend(), [&](const IdleSlot& idle) { return idle.key == key; });
    if (last != idle_.rend()) {
      slot = last->slot;
      idle_.erase(std::next(last).base());
    }
  }
  // What waits on a kept connection was never asked for by the next request:
  // taken as its answer, it would shift every answer after it by one.
  if (slot.easy && slot.sockets->any_input()) {
    destroy(slot);
    slot = Slot{};
  }
  if (!slot.easy) {
    slot.easy = curl_easy_init();
    slot.multi = curl_multi_init();
    slot.sockets = new (std::nothrow) KeptSockets();
    if (!slot.easy || !slot.multi || !slot.sockets) {
      destroy(slot);
      throw std::bad_alloc();
    }
  }
  curl_easy_setopt(slot.easy, CURLOPT_SHARE, share_);
  curl_easy_setopt(slot.easy, CURLOPT_MAXAGE_CONN, static_cast<long>(idle_connection_limit().count()));
  slot.sockets->follow(slot.easy);
  return Lease(*this, slot, std::move(key));
}

bool CurlPool::has_warm(const std::string& key) {
  std::lock_guard guard(mutex_);
  auto last = std::find_if(idle_.rbegin(), idle_.rend(), [&](const IdleSlot& idle) { return idle.key == key; });
  if (last == idle_.rend() || Clock::now() - last->since >= idle_connection_limit()) return false;
  // Idle, so no transfer touches its sockets while the lock is held.
  return !last->slot.sockets->any_input();
}

CurlPool::Lease::~Lease() {
  curl_easy_reset(slot_.easy);
  curl_mime_free(form_);
  // The list holds curl's own copies of the header lines, keys among them.
  for (curl_slist* line = headers_; line != nullptr; line = line->next) {
    base::wipe_secret(line->data, std::strlen(line->data));
  }
  curl_slist_free_all(headers_);
  pool_.give_back(std::move(key_), slot_);
}

void CurlPool::give_back(std::string key, Slot slot) {
  Slot evicted;
  {
    std::lock_guard guard(mutex_);
    idle_.push_back(IdleSlot{std::move(key), slot, Clock::now()});
    if (idle_.size() > kMaxIdleSlots) {
      evicted = idle_.front().slot;
      idle_.erase(idle_.begin());
    }
  }
  destroy(evicted);
}

void CurlPool::destroy(Slot slot) {
  if (slot.easy) curl_easy_cleanup(slot.easy);
  // Closing the connections tells their sockets, which go last.
  if (slot.multi) curl_multi_cleanup(slot.multi);
  delete slot.sockets;
}

void CurlPool::lock(CURL*, curl_lock_data data, curl_lock_access, void* pool) {
  static_cast<CurlPool*>(pool)->share_locks_[data].lock();
}

void CurlPool::unlock(CURL*, curl_lock_data data, void* pool) {
  static_cast<CurlPool*>(pool)->share_locks_[data].unlock();
}

}  // namespace parlune::net
