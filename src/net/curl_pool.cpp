#include "net/curl_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/wipe_secret.h"

namespace parlune::net {

namespace {

// Idle slots kept beyond this are closed, the least recently used first: a burst
// of parallel requests does not hold its connections for the rest of the run.
constexpr std::size_t kMaxIdleSlots = 8;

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
  if (!slot.easy) {
    slot.easy = curl_easy_init();
    slot.multi = curl_multi_init();
    if (!slot.easy || !slot.multi) {
      destroy(slot);
      throw std::bad_alloc();
    }
  }
  curl_easy_setopt(slot.easy, CURLOPT_SHARE, share_);
  return Lease(*this, slot, std::move(key));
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
    idle_.push_back(IdleSlot{std::move(key), slot});
    if (idle_.size() > kMaxIdleSlots) {
      evicted = idle_.front().slot;
      idle_.erase(idle_.begin());
    }
  }
  destroy(evicted);
}

void CurlPool::destroy(Slot slot) {
  if (slot.easy) curl_easy_cleanup(slot.easy);
  if (slot.multi) curl_multi_cleanup(slot.multi);
}

void CurlPool::lock(CURL*, curl_lock_data data, curl_lock_access, void* pool) {
  static_cast<CurlPool*>(pool)->share_locks_[data].lock();
}

void CurlPool::unlock(CURL*, curl_lock_data data, void* pool) {
  static_cast<CurlPool*>(pool)->share_locks_[data].unlock();
}

}  // namespace parlune::net
