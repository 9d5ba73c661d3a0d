// Keeps idle libcurl transfer handles of the whole process for reuse, each with
// its own connection cache, filed by the host they last talked to, and shares
// name lookups and TLS sessions between them. A slot whose kept connection has
// input waiting is closed, never handed on. Internal to the HTTP client.
#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/kept_sockets.h"

namespace parlune::net {

class CurlPool {
 public:
  // One transfer's handles: an easy handle driven by its own multi handle, so the
  // caller's thread can wait on it and be woken at once on cancellation.
  struct Slot {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    KeptSockets* sockets = nullptr;
  };

  // A slot handed out with default options and the share attached. It owns what
  // the request binds to the easy handle; on destruction it resets the handle,
  // frees those and gives the slot back under its key.
  class Lease {
   public:
    Lease(CurlPool& pool, Slot slot, std::string key) : pool_(pool), slot_(slot), key_(std::move(key)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();
    CURL* easy() const { return slot_.easy; }
    CURLM* multi() const { return slot_.multi; }
    KeptSockets& sockets() const { return *slot_.sockets; }
    void keep(curl_slist* headers) { headers_ = headers; }
    void keep(curl_mime* form) { form_ = form; }

   private:
    CurlPool& pool_;
    Slot slot_;
    std::string key_;
    curl_slist* headers_ = nullptr;
    curl_mime* form_ = nullptr;
  };

  CurlPool();
  ~CurlPool();
  CurlPool(const CurlPool&) = delete;
  CurlPool& operator=(const CurlPool&) = delete;

  // The pool every client of the process shares, so that one host's warm
  // connection serves them all. It lives while a client holds it: with the
  // last client gone, its connections close.
  static std::shared_ptr<CurlPool> process_pool();

  // The idle slot last used under key (its connection to that host is likely
  // still open), or a fresh one.
  Lease lease(std::string key);

  // The slot lease would hand out under key keeps a connection idle for less
  // than the idle limit, with nothing waiting on it.
  bool has_warm(const std::string& key);

 private:
  using Clock = std::chrono::steady_clock;
  struct IdleSlot {
    std::string key;
    Slot slot;
    Clock::time_point since;
  };

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* pool);
  static void unlock(CURL*, curl_lock_data data, void* pool);
  void give_back(std::string key, Slot slot);
  static void destroy(Slot slot);

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks_;
  std::mutex mutex_;
  std::vector<IdleSlot> idle_;  // least recently used first
};

}  // namespace parlune::net
