import { expect, it, test } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge } from "../../test/scripted-bridge";
import { reminderNotices, pushReminder } from "../components/reminder-notices";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { forgetLocalData } from "./forget-local-data";
import { confirmationWord } from "../../pages/settings/privacy/privacy-form";

test("forgets the page's own stored entries, its notices and its view settings", () => {
  localStorage.setItem("mirtoai_ui_preferences", "{}");
  localStorage.setItem("mirtoai:draft", "x");
  localStorage.setItem("other_app", "kept");
  pushReminder({ planId: "p", title: "T", scheduledAt: 1, nativeSent: true });
  uiPreferences.setState({ activeSettingsTab: "history", textSize: 22 });
  forgetLocalData();
  expect(localStorage.getItem("mirtoai:draft")).toBeNull();
  expect(localStorage.getItem("other_app")).toBe("kept");
  expect(reminderNotices.getState().notices).toEqual([]);
  expect(uiPreferences.getState()).toMatchObject({ activeSettingsTab: "wizard", textSize: 16 });
});

test.each([["id-ID", "HAPUS"], ["en-US", "DELETE"]])("the %s confirmation word is %s", (locale, word) => expect(confirmationWord(locale as "id-ID" | "en-US")).toBe(word));

it("removes every own key, keeps the others, resets the stores and opens the wizard", async () => {
  await freshPage(scriptedBridge("settings"), {
    mirtoai_ui_preferences: '{"overlayWidth":900}',
    "mirtoai:window-pos:primary": '{"x":1,"y":2}',
    mirtoai_locale: "id-ID",
    parlune_installer_seen: "1",
    parlune_preparation_v1: "{}",
  });
  const { forgetLocalData: cleanUp, forgetSteps } = await import("./forget-local-data");
  const prefs = await import("../../foundation/stores/ui-preferences");
  const stores = await import("../stores");
  const tracker = await import("../../foundation/client/save-tracker");
  stores.keepAudioDraft({ micEnabled: true, micDevice: "m", loopbackDevice: null });
  tracker.saveTracker.setState({ failed: ["preferences_save"], savedAt: 5 });
  cleanUp();
  expect(Object.keys(localStorage).sort()).toEqual(["parlune_installer_seen"]);
  expect(stores.audioDraft.getState().draft).toBeNull();
  expect(tracker.saveTracker.getState()).toMatchObject({ failed: [], savedAt: 0 });
  expect(prefs.uiPreferences.getState()).toMatchObject({ overlayWidth: 680, activeSettingsTab: "wizard" });
  // Storage first, the wizard last.
  expect(forgetSteps[0][0]).toBe("stored entries");
  expect(forgetSteps[forgetSteps.length - 1][0]).toBe("page settings and the wizard");
});
