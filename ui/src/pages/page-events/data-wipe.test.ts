import { expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge } from "../../test/scripted-bridge";

it("removes every own key, keeps the others, resets the stores and opens the wizard", async () => {
  await freshPage(scriptedBridge("settings"), {
    mirtoai_ui_preferences: '{"overlayWidth":900}',
    "mirtoai:window-pos:primary": '{"x":1,"y":2}',
    mirtoai_locale: "id-ID",
    parlune_installer_seen: "1",
    parlune_preparation_v1: "{}",
  });
  const { cleanUpAfterWipe, dataWipeSteps } = await import("./data-wipe");
  const prefs = await import("../../foundation/stores/ui-preferences");
  const stores = await import("../../foundation/stores");
  const tracker = await import("../../foundation/client/save-tracker");
  stores.keepAudioDraft({ micEnabled: true, micDevice: "m", loopbackDevice: null });
  tracker.saveTracker.setState({ failed: ["preferences_save"], savedAt: 5 });
  cleanUpAfterWipe();
  expect(Object.keys(localStorage).sort()).toEqual(["parlune_installer_seen"]);
  expect(stores.audioDraft.getState().draft).toBeNull();
  expect(tracker.saveTracker.getState()).toMatchObject({ failed: [], savedAt: 0 });
  expect(prefs.uiPreferences.getState()).toMatchObject({ overlayWidth: 680, activeSettingsTab: "wizard" });
  // Storage first, the wizard last.
  expect(dataWipeSteps[0][0]).toBe("local storage");
  expect(dataWipeSteps[dataWipeSteps.length - 1][0]).toBe("page settings");
});
