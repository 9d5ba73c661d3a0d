/*
 * Starts a thread with its own stack size, hands it a pointer to the caller's job and joins it;
 * the join keeps that job alive while the thread uses it.
 */
#include "base/stack_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace parlune::base {
namespace {

void* run_job(void* job) {
  (*static_cast<const std::function<void()>*>(job))();
  return nullptr;
}

}  // namespace

void run_with_stack(std::size_t stack_bytes, const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  // The cast only satisfies the void* parameter; run_job restores the const.
  const int created = pthread_create(&thread, &attributes, run_job, const_cast<std::function<void()>*>(&job));
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    std::fprintf(stderr, "unable to create thread with %zuMiB stack\n", stack_bytes / (1024 * 1024));
    std::abort();
  }
  pthread_join(thread, nullptr);
}

}  // namespace parlune::base
