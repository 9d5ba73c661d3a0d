import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { HotkeyConflict, Locale } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

async function page(locale: Locale, answers: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const bridge: ScriptedBridge = scriptedBridge("settings");
  for (const [command, answer] of Object.entries(answers)) bridge.answer(command, answer);
  await freshPage(bridge, { mirtoai_locale: locale });
  (await import("../dictionary")).installPageTexts();
  return bridge;
}

describe("shortcut refusals", () => {
  const conflicts: HotkeyConflict[] = [
    { action: "screenSolve", requestedCombo: "Ctrl+Alt+H", errorMessage: "Combination is held by another program", suggestedAlternative: "Ctrl+Alt+Shift+H" },
    { action: "forceAnswer", requestedCombo: "Ctrl+Alt+J", errorMessage: "Taken", suggestedAlternative: "Ctrl+Alt+K" },
  ];
  it.each([
    {
      locale: "en-US" as const,
      joined: "Ctrl+Alt+H: Combination is held by another program. Try: Ctrl+Alt+Shift+H Ctrl+Alt+J: Taken. Try: Ctrl+Alt+K",
      single: "Ctrl+Alt+H: Combination is held by another program. Try Ctrl+Alt+Shift+H",
    },
    {
      locale: "id-ID" as const,
      joined: "Ctrl+Alt+H: Combination is held by another program. Alternatif: Ctrl+Alt+Shift+H Ctrl+Alt+J: Taken. Alternatif: Ctrl+Alt+K",
      single: "Ctrl+Alt+H: Combination is held by another program. Coba Ctrl+Alt+Shift+H",
    },
  ])("$locale", async ({ locale, joined, single }) => {
    await page(locale);
    const { refusalText, conflictText } = await import("./hotkeys/shortcuts");
    const { translateSource } = await import("../../foundation/dictionary/translator");
    const t = (text: string) => translateSource(text, locale);
    expect(refusalText(conflicts, t)).toBe(joined);
    expect(conflictText(conflicts[0], t)).toBe(single);
    // The core's reason for an unreadable combination follows the page's language.
    const unreadable = { ...conflicts[0], errorMessage: "Parse error: Shortcut is not registered" };
    expect(conflictText(unreadable, t)).toMatch(locale === "en-US" ? /: Parse error: Shortcut is not registered\. Try / : /: Kesalahan format: Pintasan belum terdaftar\. Coba /);
  });

  it("shows a refused save as the joined text and each conflict on its own; a thrown refusal as its text", async () => {
    const binding = { action: "screenSolve", combo: "Ctrl+Alt+S", defaultCombo: "Ctrl+Alt+S" };
    let refusal: unknown = { success: false, bindings: [binding], conflicts: [conflicts[0]] };
    await page("en-US", {
      hotkeys_get: () => ({ bindings: [binding], conflicts: [] }),
      hotkeys_set: () => (refusal instanceof Error ? Promise.reject(refusal) : refusal),
    });
    const { HotkeysSection } = await import("./hotkeys/HotkeysSection");
    render(<HotkeysSection />);
    await act(settle);
    const save = () => act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Save Solve screen" }));
      await settle();
    });
    const field = () => screen.getByRole("textbox", { name: "Solve screen" }) as HTMLInputElement;
    fireEvent.change(field(), { target: { value: "Ctrl+Alt+H" } });
    await save();
    // The refused combination leaves the field for the stored one.
    expect(field().value).toBe("Ctrl+Alt+S");
    // The section's error is in the notice stack; each conflict stays beside the shortcuts.
    const alerts = () => screen.getAllByRole("alert").map((a) => a.textContent).sort();
    expect(alerts()).toEqual([
      "Ctrl+Alt+H: Combination is held by another program. Try Ctrl+Alt+Shift+H",
      "Ctrl+Alt+H: Combination is held by another program. Try: Ctrl+Alt+Shift+H",
    ]);
    // A duplicate in the map is thrown; the last known conflicts stay shown beside it.
    refusal = new Error("failed to register shortcut: Combination is already assigned to another action");
    fireEvent.change(field(), { target: { value: "Ctrl+Alt+J" } });
    await save();
    expect(field().value).toBe("Ctrl+Alt+S");
    expect(alerts()).toContain("failed to register shortcut: Combination is already assigned to another action");
  });
});

describe("device-data deletion", () => {
  it("unlocks only on the exact word of the interface language", async () => {
    await page("id-ID", { preferences_get: () => ({ consentAccepted: false, saveTranscripts: true, retentionDays: 30 }) });
    const { PrivacySection } = await import("./privacy/PrivacySection");
    const { localeStore } = await import("../../foundation/i18n/locale-store");
    render(<PrivacySection />);
    await act(settle);
    const field = () => screen.getByRole("textbox");
    const button = () => screen.getByRole("button", { name: /Hapus data perangkat|Delete device data/ }) as HTMLButtonElement;
    for (const [typed, enabled] of [["hapus", false], [" HAPUS", false], ["HAPUS ", false], ["DELETE", false], ["HAPUS", true]] as const) {
      fireEvent.change(field(), { target: { value: typed } });
      expect(button().disabled, typed).toBe(!enabled);
    }
    act(() => localeStore.getState().setLocale("en-US"));
    expect(button().disabled).toBe(true);
    for (const [typed, enabled] of [["Delete", false], [" DELETE", false], ["DELETE ", false], ["DELETE", true]] as const) {
      fireEvent.change(field(), { target: { value: typed } });
      expect(button().disabled, typed).toBe(!enabled);
    }
  });

  it("offers exactly 7, 14, 30 and 90 days of history", async () => {
    await page("en-US", { preferences_get: () => ({ consentAccepted: false, saveTranscripts: true, retentionDays: 30 }) });
    const { PrivacySection } = await import("./privacy/PrivacySection");
    render(<PrivacySection />);
    await act(settle);
    const options = [...document.querySelectorAll("select option")].map((o) => o.textContent);
    expect(options).toEqual(["7 days", "14 days", "30 days", "90 days"]);
  });
});

describe("overlay appearance", () => {
  it("sends each opacity change alone, within its range, and resets to 680 by 360 with compact mode off", async () => {
    const bridge = await page("en-US", {
      set_window_mode: (args) => ({ stealth: false, clickThrough: false, ...args }),
      main_window_privacy: () => false,
      reset_overlay_layout: () => ({ stealth: true, clickThrough: false }),
    });
    const { AppearanceSection } = await import("./appearance/AppearanceSection");
    const prefs = await import("../../foundation/stores/ui-preferences");
    render(<AppearanceSection />);
    await act(settle);
    const slider = screen.getByRole("slider", { name: /Background opacity/ });
    fireEvent.change(slider, { target: { value: "0.6" } });
    await act(settle);
    expect(bridge.calls.filter((c) => c.command === "set_window_mode").map((c) => c.args)).toEqual([{ bgOpacity: 0.6 }]);
    act(() => {
      prefs.setOverlayWidth(900);
      prefs.setIsCompactTicker(true);
    });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Reset size & position" }));
      await settle();
    });
    expect(prefs.uiPreferences.getState()).toMatchObject({ overlayWidth: 680, overlayHeight: 360, isCompactTicker: false });
  });

  it("keeps the main-window switch disabled until the core has said its state", async () => {
    let answer: (value: boolean) => void = () => {};
    await page("en-US", { main_window_privacy: () => new Promise((resolve) => (answer = resolve)) });
    const { AppearanceSection } = await import("./appearance/AppearanceSection");
    render(<AppearanceSection />);
    await act(settle);
    const toggle = () => screen.getByRole("switch", { name: "Main window stealth" }) as HTMLInputElement;
    expect(toggle().disabled).toBe(true);
    await act(async () => {
      answer(false);
      await settle();
    });
    expect(toggle().disabled).toBe(false);
  });
});
