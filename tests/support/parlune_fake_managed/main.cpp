// The fake managed service as a program, for page and outside tests that
// cannot hold a FakeManagedService in their own process. It plays the service
// as the tests' fake does (the code "123456" signs in), writes the PEM
// certificate its clients must trust into FILE, prints
// "listening https://127.0.0.1:PORT" and serves until SIGINT or SIGTERM.
//
//   parlune_fake_managed --ca FILE
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include "support/fake_managed_service.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--ca") {
    std::cerr << "usage: parlune_fake_managed --ca FILE\n";
    return 2;
  }
  // Block the stop signals before any thread starts, so that only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::optional<parlune::test::FakeManagedService> service;
  try {
    service.emplace();
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  std::ofstream ca(argv[2], std::ios::trunc);
  ca << service->certificate_pem();
  ca.close();
  if (!ca) {
    std::cerr << "the certificate could not be written to " << argv[2] << "\n";
    return 1;
  }
  std::cout << "listening " << service->origin() << std::endl;

  int received = 0;
  sigwait(&stop_signals, &received);
  return 0;
}
