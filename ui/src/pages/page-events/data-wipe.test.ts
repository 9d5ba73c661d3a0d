import { expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge } from "../../test/scripted-bridge";

async function wipedPage() {
  await freshPage(scriptedBridge("settings"), {
    mirtoai_ui_preferences: '{"overlayWidth":900}',
    "mirtoai:window-pos:primary": '{"x":1,"y":2}',
    mirtoai_locale: "id-ID",
    mirtoai_guide_viewed_v1: '["profiles"]',
    parlune_installer_seen: "1",
    parlune_preparation_v1: "{}",
    // The inbox's lists go too, on a page that never loaded the inbox (the overlay).
    "parlune_notifications_v1:device": "[]",
    "parlune_notifications_v1:ana%40example.com": "[]",
  });
  return {
    wipe: await import("./data-wipe"),
    registry: await import("../../foundation/data-wipe"),
    prefs: await import("../../foundation/stores/ui-preferences"),
    stores: await import("../../foundation/stores"),
    tracker: await import("../../foundation/client/save-tracker"),
    guide: await import("../../features/guide/guide-store"),
  };
}

it("removes every own key, keeps the others, resets the loaded stores and opens the wizard", async () => {
  const { wipe, prefs, stores, tracker, guide } = await wipedPage();
  stores.keepAudioDraft({ micEnabled: true, micDevice: "m", loopbackDevice: null });
  tracker.saveTracker.setState({ failed: ["preferences_save"], savedAt: 5 });
  expect(guide.guide.getState().viewed).toEqual(["profiles"]);
  wipe.cleanUpAfterWipe();
  expect(Object.keys(localStorage).sort()).toEqual(["parlune_installer_seen"]);
  expect(stores.audioDraft.getState().draft).toBeNull();
  expect(tracker.saveTracker.getState()).toMatchObject({ failed: [], savedAt: 0 });
  expect(guide.guide.getState().viewed).toEqual([]);
  expect(prefs.uiPreferences.getState()).toMatchObject({ overlayWidth: 680, activeSettingsTab: "wizard" });
});

it("runs every reset and still opens the wizard when one reset throws, then reports the failure", async () => {
  const { wipe, registry, prefs, stores } = await wipedPage();
  registry.onDataWipe(() => {
    throw new Error("broken reset");
  });
  const later: string[] = [];
  registry.onDataWipe(() => later.push("ran"));
  stores.keepAudioDraft({ micEnabled: true, micDevice: "m", loopbackDevice: null });
  expect(() => wipe.cleanUpAfterWipe()).toThrow("broken reset");
  expect(later).toEqual(["ran"]);
  expect(stores.audioDraft.getState().draft).toBeNull();
  expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("wizard");
});

it("leaves no own key behind, whatever the resets and the reloads after them change", async () => {
  const { wipe, registry, prefs } = await wipedPage();
  prefs.setTeleprompterConfig({ enabled: true, fontSize: 30 });
  expect(localStorage.getItem(prefs.teleprompterConfigKey)).not.toBeNull();
  // A reset that follows the mode while the settings in memory are still the user's.
  registry.onDataWipe(() => prefs.setTeleprompterConfig({ enabled: false, isAutoScroll: false }));
  wipe.cleanUpAfterWipe();
  // What the pages do next: the configuration reloads, the scripts show again.
  prefs.setTeleprompterConfig({ enabled: false, isAutoScroll: false });
  prefs.setTeleprompterConfig({ text: "Selamat pagi", isAutoScroll: false });
  expect(Object.keys(localStorage).filter((key) => key.startsWith("mirtoai"))).toEqual([]);
  // A change of a stored setting is written as before.
  prefs.setTeleprompterConfig({ fontSize: 24 });
  expect(JSON.parse(localStorage.getItem(prefs.teleprompterConfigKey)!)).toMatchObject({ fontSize: 24, text: "" });
});
