import { describe, expect, it } from "vitest";
import { freshPage, storageChangedElsewhere } from "../../test/fresh-page";

async function load(storage: Record<string, string> = {}) {
  await freshPage(null, storage);
  return import("./ui-preferences");
}

describe("stored sizes", () => {
  it.each([
    { stored: '{"overlayWidth":2000,"bgOpacity":"x"}', sizes: { overlayWidth: 1400, overlayHeight: 360, bgOpacity: 0.88, textSize: 16 } },
    { stored: '{"overlayWidth":100,"overlayHeight":1e9,"bgOpacity":0.1,"textSize":99}', sizes: { overlayWidth: 480, overlayHeight: 900, bgOpacity: 0.4, textSize: 28 } },
    { stored: "not json", sizes: { overlayWidth: 680, overlayHeight: 360, bgOpacity: 0.88, textSize: 16 } },
    { stored: "[1,2]", sizes: { overlayWidth: 680, overlayHeight: 360, bgOpacity: 0.88, textSize: 16 } },
  ])("$stored", async ({ stored, sizes }) => {
    const prefs = await load({ mirtoai_ui_preferences: stored });
    expect(prefs.uiPreferences.getState()).toMatchObject(sizes);
  });

  it.each([
    { set: "setOverlayHeight", value: Number.NaN, field: "overlayHeight", result: 360, written: false },
    { set: "setOverlayHeight", value: 50, field: "overlayHeight", result: 120, written: true },
    { set: "setBgOpacity", value: Infinity, field: "bgOpacity", result: 0.88, written: false },
    { set: "setTextSize", value: 20, field: "textSize", result: 20, written: true },
  ] as const)("$set($value)", async ({ set, value, field, result, written }) => {
    const prefs = await load();
    prefs[set](value);
    expect(prefs.uiPreferences.getState()[field]).toBe(result);
    const stored = localStorage.getItem("mirtoai_ui_preferences");
    expect(stored === null ? undefined : JSON.parse(stored)[field]).toBe(written ? result : undefined);
  });
});

describe("settings tab", () => {
  it.each([
    { tab: "history", section: "general" },
    { tab: "audio", section: "audio" },
    { tab: "diagnostics", section: "diagnostics" },
  ])("$tab leaves the section at $section", async ({ tab, section }) => {
    const prefs = await load();
    prefs.setActiveSettingsTab(tab);
    expect(prefs.uiPreferences.getState()).toMatchObject({ activeSettingsTab: tab, lastSettingsSection: section });
  });
});

describe("teleprompter view settings", () => {
  it("moves an old stored text to the legacy draft once and never stores text or scrolling", async () => {
    const stored = JSON.stringify({ text: "  Halo, saya Rina  ", isAutoScroll: true, scrollSpeed: 9, fontSize: "big", mode: "notes" });
    const prefs = await load({ mirtoai_teleprompter_config: stored });
    expect(JSON.parse(localStorage.getItem("mirtoai_legacy_teleprompter_draft") ?? "null")).toBe("  Halo, saya Rina  ");
    expect(prefs.uiPreferences.getState().teleprompterConfig).toMatchObject({ text: "", isAutoScroll: false, scrollSpeed: 5, fontSize: 20, mode: "notes" });

    prefs.setTeleprompterConfig({ text: "Naskah baru", isAutoScroll: true, fontSize: 40 });
    expect(prefs.uiPreferences.getState().teleprompterConfig).toMatchObject({ text: "Naskah baru", isAutoScroll: true, fontSize: 36 });
    expect(JSON.parse(localStorage.getItem("mirtoai_teleprompter_config") ?? "{}")).toMatchObject({ text: "", isAutoScroll: false, fontSize: 36 });
  });

  it("keeps an existing legacy draft", async () => {
    await load({ mirtoai_teleprompter_config: '{"text":"new"}', mirtoai_legacy_teleprompter_draft: '"old"' });
    expect(localStorage.getItem("mirtoai_legacy_teleprompter_draft")).toBe('"old"');
  });
});

describe("changes from other windows", () => {
  it("rereads the sizes, the private cursor and the view settings, keeping this page's text", async () => {
    const prefs = await load();
    prefs.setTeleprompterConfig({ text: "mine", isAutoScroll: true });
    storageChangedElsewhere("mirtoai_ui_preferences", '{"overlayWidth":900,"bgOpacity":5}');
    storageChangedElsewhere("mirtoai_private_cursor_v1", "true");
    storageChangedElsewhere("mirtoai_teleprompter_config", '{"text":"","isAutoScroll":false,"fontSize":30,"enabled":true}');
    expect(prefs.uiPreferences.getState()).toMatchObject({ overlayWidth: 900, bgOpacity: 0.95, privateCursor: true });
    expect(prefs.uiPreferences.getState().teleprompterConfig).toMatchObject({ text: "mine", isAutoScroll: true, fontSize: 30, enabled: true });
    // Taken, not written back.
    expect(localStorage.getItem("mirtoai_ui_preferences")).toBe('{"overlayWidth":900,"bgOpacity":5}');
  });

  it("takes the private cursor only as the JSON value true", async () => {
    const prefs = await load({ mirtoai_private_cursor_v1: '"true"' });
    expect(prefs.uiPreferences.getState().privateCursor).toBe(false);
    prefs.setPrivateCursor("yes");
    expect(localStorage.getItem("mirtoai_private_cursor_v1")).toBe("false");
  });
});

it("goes back to defaults after a data wipe without writing any key", async () => {
  const prefs = await load({ mirtoai_ui_preferences: '{"overlayWidth":900}', mirtoai_private_cursor_v1: "true" });
  prefs.togglePanicMode();
  prefs.setTeleprompterConfig({ enabled: true, fontSize: 30 });
  localStorage.clear();
  prefs.resetUiPreferencesAfterWipe();
  expect(prefs.uiPreferences.getState()).toMatchObject({ overlayWidth: 680, privateCursor: false, panicMode: false, activeSettingsTab: "wizard" });
  expect(prefs.uiPreferences.getState().teleprompterConfig).toMatchObject({ enabled: false, fontSize: 20 });
  expect(Object.keys(localStorage)).toEqual([]);
});
