// The core's own texts through the real test host follow the language the
// pages name: the tray menu, the key dialog with its buttons and the résumé
// file dialog. Before any page speaks, the installer's language holds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"

namespace parlune::host {
namespace {

using nlohmann::json;

TEST(TestHostInterfaceLanguage, TheTrayAndTheDialogsSpeakThePagesLanguage) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  const auto tray = [&] {
    std::vector<std::string> texts;
    const auto shown = client.Get("/test/tray");
    if (!shown || shown->status != 200) return texts;
    const auto menu = json::parse(shown->body);
    for (const auto& item : menu["items"]) texts.push_back(item["text"]);
    return texts;
  };
  const auto invoke = [&](const std::string& name, const json& args) {
    return client.Post("/invoke/" + name, {{"X-Parlune-Window", "settings"}}, args.dump(), "application/json");
  };
  // The tray comes at the end of the start; no installer locale beside the host: English.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (tray().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_FALSE(tray().empty()) << "no tray after the start";
  EXPECT_EQ(tray().back(), "Quit Parlune");

  const struct {
    const char* locale;
    std::vector<std::string> tray;
    json prompt;
    const char* file_dialog;
  } cases[] = {
      {"id-ID",
       {"Buka aplikasi utama", "Tampilkan / sembunyikan overlay", "Reset posisi & ukuran overlay",
        "Aktif / nonaktif klik tembus", "Keluar Parlune"},
       {{"caption", "Hubungkan OpenAI"},
        {"message", "Tempel API key OpenAI. Key disimpan di keyring desktop Anda (Secret Service)."},
        {"buttons", {"_Batal", "_OK"}}},
       "Pilih CV atau resume"},
      {"en-US",
       {"Open main app", "Show / hide overlay", "Reset overlay size & position", "Toggle click-through",
        "Quit Parlune"},
       {{"caption", "Connect OpenAI"},
        {"message", "Paste your API key for OpenAI. The key is kept in your desktop keyring (Secret Service)."},
        {"buttons", {"_Cancel", "_OK"}}},
       "Choose a CV or resume"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.locale);
    ASSERT_EQ(invoke("set_interface_locale", {{"locale", each.locale}})->status, 200);
    EXPECT_EQ(tray(), each.tray);
    // The prompt queue is empty: the dialog answers as closed by the user.
    EXPECT_EQ(invoke("secret_configure", {{"provider", "openAi"}})->status, 422);
    EXPECT_EQ(json::parse(client.Get("/test/prompts")->body).back(), each.prompt);
    EXPECT_EQ(invoke("profile_import_cv", json::object())->status, 422);
    EXPECT_EQ(json::parse(client.Get("/test/file-dialog")->body).back()["title"], each.file_dialog);
  }

  // Only the two tags the pages store are languages; anything else changes nothing.
  for (const char* bad : {"id-id", "en", ""}) {
    const auto refused = invoke("set_interface_locale", {{"locale", bad}});
    EXPECT_EQ(refused->status, 422) << bad;
    EXPECT_EQ(json::parse(refused->body),
              json({{"code", "Validation"}, {"messageId", "error.unknown_interface_locale"}}))
        << bad;
  }
  EXPECT_EQ(tray(), cases[1].tray);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
