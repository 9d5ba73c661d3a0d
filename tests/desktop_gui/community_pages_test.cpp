// The consent gate, the privacy section, the support tab and the tutorials in
// the real program on the Linux desktop, signed in through the real keyring
// against the loopback fake of the managed service, with a recording xdg-open
// first on PATH; a screenshot of each, the gate in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/fake_managed_service.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr char kTutorialId[] = "3e2d1c0b-9a8f-4e7d-8c6b-5a4f3e2d1c0b";

// A file that does not exist yields an empty string, because the iterators of a failed stream are
// at their end from the start. The polling below relies on this until the opener has run for the
// first time.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Clicks the first button whose text is exactly `text`.
std::string click_button_or_label(const std::string& text) {
  // Labels are searched as well as buttons. A missing text returns false and does not throw, so
  // the caller has to check the result.
  return "const b = [...document.querySelectorAll('button, label')].find((e) => e.textContent.trim() === " +
         nlohmann::json(text).dump() + "); if (!b) return false; b.click(); return true;";
}

TEST(CommunityPages, ConsentPrivacySupportAndTutorialsInTheProgram) {
  gtk_init(nullptr, nullptr);
  test::FakeManagedService service;
  // Starting with accepted set to false is what brings up the consent gate at the first load.
  service.state().privacy = {{"version", "2026-11-03"}, {"accepted", false}, {"sharing", false}, {"sharedCount", 2}};
  // One tutorial with a title and description in both languages; json::array keeps the single
  // entry a list.
  service.state().tutorials = nlohmann::json::array({{{"id", kTutorialId},
                                                      {"category", "start"},
                                                      {"title_id", "Memulai sesi pertama"},
                                                      {"title_en", "Your first session"},
                                                      {"description_id", "Dari profil sampai jawaban pertama."},
                                                      {"description_en", "From a profile to the first answer."},
                                                      {"asset_id", "a1"},
                                                      {"locale", "id"},
                                                      {"sort_order", 1}}});
  test::TempFolder home;
  const auto ca = home.path() / "managed-ca.pem";
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is handed to the program. The opener script and the stored session below are written the
  // same way.
  std::ofstream(ca) << service.certificate_pem();
  const auto bin = home.path() / "bin";
  const auto opened = home.path() / "opened";
  std::filesystem::create_directories(bin);
  // Each call appends the number of its arguments, then every argument on a line of its own. One
  // call with one address gives "1", then the address; a split argument or a second call would
  // change the text compared at the end.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"" << opened.string() << "\"\n";
  // A newly written file has no execute permission, and without it the PATH lookup would pass over
  // this script.
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  // The temporary folder goes first so that its xdg-open wins, and the old value is kept so that
  // sh and secret-tool are still found.
  const std::string path = bin.string() + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  setenv("PARLUNE_TEST_MANAGED_ORIGIN", service.origin().c_str(), 1);
  setenv("PARLUNE_TEST_MANAGED_CA", ca.c_str(), 1);
  setenv("PARLUNE_TEST_UPDATE_ORIGIN", "https://updates.example.test", 1);
  // The sign-in, stored in the desktop's keyring as the program stores it.
  const auto stored = home.path() / "session.json";
  std::ofstream(stored) << service.stored_session("rina@example.com");
  // secret-tool reads the secret from standard input, so the shell is needed for the redirection
  // from the file. The service and username attributes are what the entry can be looked up by.
  ASSERT_TRUE(
      test::run_program({"sh", "-c",
                         "secret-tool store --label=parlune xdg:schema mirtoai-desktop.GenericCredential service "
                         "quarel-managed-account username session < '" +
                             stored.string() + "'"}));
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  ASSERT_TRUE(seed_set_up_user(data_folder));
  LinuxDesktop desktop(data_folder);
  PageDriver driver(desktop.desktop().windows, "settings");
  const auto shot = [&](const std::string& name) {
    driver.screenshot(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / ("community-" + name + ".png"));
  };

  const auto run = run_program_with(desktop, driver, [&](std::string&) {
    // Waiting for the fonts keeps a screenshot from showing fallback type. Kept as a string so
    // that it can be joined with the language checks below.
    const std::string gate = "document.querySelector('.consent-screen') && document.fonts.status === 'loaded'";
    driver.wait_for(gate);
    shot("consent-gate-en-US");
    driver.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
    // The gate condition alone would also hold for the page in the former language, so the
    // document's language is checked with it before the screenshot.
    driver.wait_for("document.documentElement.lang === 'id-ID' && " + gate);
    shot("consent-gate-id-ID");
    // Back to English, because later steps look for English texts such as "Watch in browser".
    driver.reload("localStorage.setItem('mirtoai_locale', 'en-US');");
    driver.wait_for("document.documentElement.lang === 'en-US' && " + gate);
    // The controls open up in sequence: the checkbox has to be enabled before it can be ticked,
    // and the primary button is awaited after the tick. Clicking either too early would have no
    // effect.
    driver.wait_for("!document.querySelector('.consent-check input').disabled");
    driver.click(".consent-check input");
    driver.wait_for("!document.querySelector('.consent-foot .button-primary').disabled");
    driver.click(".consent-foot .button-primary");
    driver.wait_for("document.querySelector('.settings-shell')");

    driver.click(".settings-tools button:first-child");
    driver.wait_for("document.querySelector('#settings-tab-privacy')");
    driver.click("#settings-tab-privacy");
    driver.wait_for("document.querySelector('.privacy-panel [role=switch]')");
    driver.evaluate("document.querySelector('.privacy-panel').scrollIntoView(); return true;");
    shot("privacy-en-US");

    // The ticket is created through the bridge and not by filling in the form; the returned ticket
    // id is needed to attach the support reply to it.
    const auto created = driver.evaluate(
        "return await window.__PARLUNE_BRIDGE__.invoke('support_create', {input: {requestId: crypto.randomUUID(), "
        "subject: 'The overlay does not show', category: 'app', body: 'After starting a session nothing appears.', "
        "contact: 'rina@example.com', contactConsent: true}});");
    // The reply is placed before the reload, so the reloaded page can find it and change the label
    // of the support button to announce it.
    service.admin_reply(created["ticket"]["id"].get<std::string>(), "Thanks, please try the hotkey Ctrl+Alt+H.");
    driver.reload();
    driver.wait_for("document.querySelector('.support-fab[aria-label=\"Contact support, new reply\"]')");
    driver.click(".support-fab");
    driver.wait_for("document.querySelector('.support-entry') && document.fonts.status === 'loaded'");
    driver.click(".support-entry");
    driver.wait_for("document.querySelector('.support-conversation .from-admin')");
    shot("support-reply-en-US");

    driver.click("button[aria-label='Video tutorials']");
    driver.wait_for(
        "document.querySelector('[data-guide-page=\"tutorials\"]') && "
        "[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Watch in browser')");
    shot("tutorials-en-US");
    // The script returns a boolean; anything but true means that no button or label had this text,
    // and the run stops here instead of waiting for an opener that would not come.
    if (driver.evaluate(click_button_or_label("Watch in browser")) != true)
      throw std::runtime_error("no tutorial button");
    // The opener records before the program is asked to quit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Counts line ends and not text, so a line still being written does not count.
    const auto recorded_lines = [&] {
      const auto text = file_text(opened);
      return std::count(text.begin(), text.end(), '\n');
    };
    // One opener call writes two lines, the count and the address, so fewer than two means it has
    // not finished. The loop gives up after 30 seconds, measured on a clock that changes to the
    // system time do not affect.
    while (recorded_lines() < 2) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("xdg-open was not run");
      std::this_thread::yield();
    }
  });
  // Removed before the checks, so that later tests in this process do not inherit addresses of a
  // service that ends with this test.
  for (const char* name :
       {"XDG_DATA_HOME", "PARLUNE_TEST_MANAGED_ORIGIN", "PARLUNE_TEST_MANAGED_CA", "PARLUNE_TEST_UPDATE_ORIGIN"}) {
    unsetenv(name);
  }
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
  // One address, one argument: the tutorial page on the product's site.
  EXPECT_EQ(file_text(opened), std::string("1\nhttps://updates.example.test/tutorials.html?id=") + kTutorialId + "\n");
  const auto privacy = service.requests("/v1/community/privacy");
  // Requests with other methods to the same path are left out. Exactly one POST shows that the two
  // language reloads at the gate recorded no consent and that accepting did so once.
  EXPECT_EQ(std::count_if(privacy.begin(), privacy.end(), [](const auto& r) { return r.method == "POST"; }), 1);
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
