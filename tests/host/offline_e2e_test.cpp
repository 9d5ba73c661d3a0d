// A new user without a network, through the real parlune_test_host: every
// online origin points at a closed loopback port, and connecting a key, a model
// download and the e-mail sign-in each refuse as a network failure, which the
// pages show as the catalogue's network text.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host_process.h"

namespace parlune::host {
namespace {

using nlohmann::json;

// A loopback port nothing listens on: bound once, then closed.
std::string closed_origin(const char* scheme) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

TEST(TestHostOffline, EveryOnlineStepRefusesAsANetworkFailure) {
  const std::string ai = closed_origin("http");
  const std::string variables[][2] = {{"PARLUNE_TEST_OPENAI_ORIGIN", ai},
                                      {"PARLUNE_TEST_GROQ_ORIGIN", ai + "/openai"},
                                      {"PARLUNE_TEST_MODEL_HOST", ai},
                                      {"PARLUNE_TEST_MANAGED_ORIGIN", closed_origin("https")}};
  for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
  HostProcess host;
  for (const auto& [name, value] : variables) unsetenv(name.c_str());
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  auto invoke = [&](const std::string& name, const json& body) {
    auto response = client.Post("/invoke/" + name, body.dump(), "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, json::parse(response->body, nullptr, false)} : std::pair{0, json()};
  };

  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  const struct {
    const char* command;
    json args;
    const char* message_id;
  } steps[] = {
      {"secret_configure", {{"provider", "openAi"}}, "error.network"},
      {"download_local_model", {{"model", "tiny"}}, "error.Network"},
      {"account_email", {{"email", "ana@example.com"}, {"createAccount", false}}, "error.account.Network"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    const auto [status, error] = invoke(step.command, step.args);
    EXPECT_EQ(status, 422) << error;
    EXPECT_EQ(error["code"], "Network") << error;
    EXPECT_EQ(error["messageId"], step.message_id) << error;
  }
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
