// Page-side seeds the desktop tests run through the page's own bridge.
#pragma once

namespace parlune::platform::linux_desktop {

// Saves Ana Putri's profile and makes it the active one; `bridge` and
// `profile` stay defined for the statements that follow it.
inline constexpr const char* kSaveActiveProfile = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "3e5a7c9b-2d4f-4a6c-8e0b-1d3f5a7c9e2b", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "Backend engineer, 6 years: Go, PostgreSQL, Kafka.", jobDescription: "", notes: "",
    customInstructions: "", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go",
    createdAt: 1766000000000, updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, profileId: profile.id } });
)";

}  // namespace parlune::platform::linux_desktop
