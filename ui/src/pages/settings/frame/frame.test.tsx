import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { AssistantConfig } from "../../../foundation/client/records";
import { freshPage } from "../../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../../test/scripted-bridge";

afterEach(cleanup);

const baseConfig = (patch: Partial<AssistantConfig> = {}): AssistantConfig => ({
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [], ...patch,
});

/** A settings page on a core that offers only the shell and settings commands. */
async function openPage(storage: Record<string, string> = {}, config = baseConfig(), bootFirst = false) {
  const bridge: ScriptedBridge = scriptedBridge("settings");
  for (const [command, answer] of Object.entries({
    installation_locale: "en-US", installation_marker: "1", assistant_get: config, get_window_mode: { stealth: false, clickThrough: false },
    preferences_get: null, secret_status: [], resolve_close_request: null, set_unsaved_changes: null,
  })) bridge.answer(command, () => answer);
  await freshPage(bridge, { mirtoai_locale: "en-US", parlune_stealth_prompt: "seen", ...storage });
  (await import("../../dictionary")).installPageTexts();
  const { SettingsFrame, startSettingsBoot } = await import("./SettingsFrame");
  const prefs = await import("../../../foundation/stores/ui-preferences");
  if (bootFirst) await startSettingsBoot();
  render(<SettingsFrame />);
  const firstFrame = document.body.innerHTML;
  await act(settle);
  await act(settle);
  return { bridge, prefs, firstFrame };
}

describe("settings frame", () => {
  it("shows the layout without any error text when the core does not offer the account", async () => {
    const { bridge } = await openPage();
    expect(bridge.calls.map((c) => c.command)).toContain("account_status");
    expect(screen.getByRole("main")).toBeTruthy();
    expect(document.body.textContent).not.toMatch(/not found/);
  });

  it("drops the app menu's tooltip while the menu is open", async () => {
    await openPage();
    const options = screen.getByRole("button", { name: "App options" });
    expect(options.title).toBe("App options");
    fireEvent.click(options);
    expect(screen.getByRole("menu")).toBeTruthy();
    expect(options.hasAttribute("title")).toBe(false);
  });

  it("wraps the section strip's keys over the offered sections with one Tab stop", async () => {
    const { prefs } = await openPage();
    act(() => prefs.setActiveSettingsTab("general"));
    const tabs = () => screen.getAllByRole("tab").map((t) => t.id.replace("settings-tab-", ""));
    expect(tabs()).toEqual(["general", "account", "audio", "providers", "appearance", "hotkeys", "privacy", "diagnostics"]);
    const press = (key: string) => act(() => void fireEvent.keyDown(document.activeElement ?? document.body, { key }));
    screen.getByRole("tab", { selected: true }).focus();
    press("ArrowLeft");
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("diagnostics");
    expect(document.activeElement?.id).toBe("settings-tab-diagnostics");
    press("ArrowRight");
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("general");
    press("End");
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("diagnostics");
    press("Home");
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("general");
    expect(screen.getAllByRole("tab").filter((t) => t.tabIndex === 0)).toHaveLength(1);
  });

  it.each(["button", "Escape"])("leads a reopened wizard back to the section it was opened from, by %s", async (way) => {
    const { prefs } = await openPage();
    act(() => prefs.setActiveSettingsTab("general"));
    act(() => prefs.setActiveSettingsTab("wizard"));
    await act(settle);
    if (way === "button") fireEvent.click(screen.getByRole("button", { name: "Back to settings" }));
    else act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("general");
  });

  it("sends managed access from the connections to the account, and leaves them out of the strip", async () => {
    const { prefs } = await openPage({}, baseConfig({ accessMode: "managedPreview" }));
    act(() => prefs.setActiveSettingsTab("providers"));
    await act(settle);
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("account");
    expect(screen.getAllByRole("tab").map((t) => t.id)).not.toContain("settings-tab-providers");
    expect(document.querySelector('[data-guide-page="account"]')).not.toBeNull();
  });

  it.each([
    { stored: "true", collapsed: true },
    { stored: "1", collapsed: false },
    { stored: "\"true\"", collapsed: false },
    { stored: "{garbage", collapsed: false },
  ])("reads a stored sidebar state of $stored as collapsed: $collapsed", async ({ stored, collapsed }) => {
    await openPage({ parlune_sidebar_collapsed: stored });
    expect(screen.getByRole("button", { name: collapsed ? "Expand sidebar" : "Collapse sidebar" })).toBeTruthy();
  });

  it("shows a failed transcript share until dismissed", async () => {
    const { bridge } = await openPage();
    const notice = "Session ended, but the transcript submission was not saved on the server. Device history follows your storage settings.";
    // The notices mount after the frame's first paint.
    await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
    act(() => bridge.emit("community-share-finished", { sessionId: "s1", saved: false, failed: false }));
    expect(screen.queryByText(notice)).toBeNull();
    act(() => bridge.emit("community-share-finished", { sessionId: "s1", saved: false, failed: true }));
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByText(notice)).toBeNull();
  });

  it("shares one hub between the profile and the scripts, with Profile marked for both", async () => {
    const { prefs } = await openPage();
    act(() => prefs.setActiveSettingsTab("teleprompter"));
    await act(settle);
    expect(screen.getByRole("region", { name: "Teleprompter scripts" })).toBeTruthy();
    expect(document.querySelector("[data-tab='profile']")?.getAttribute("aria-current")).toBe("page");
    fireEvent.click(screen.getByRole("button", { name: "Profile & knowledge" }));
    await act(settle);
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("profile");
    expect(screen.queryByRole("region", { name: "Teleprompter scripts" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Teleprompter scripts" }));
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("teleprompter");
  });

  it("returns the Settings tool to the last section shown", async () => {
    const { prefs } = await openPage();
    const settingsTool = () => screen.getByRole("button", { name: "Settings" });
    act(() => void fireEvent.click(settingsTool()));
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("general");
    act(() => prefs.setActiveSettingsTab("hotkeys"));
    act(() => prefs.setActiveSettingsTab("dashboard"));
    act(() => void fireEvent.click(settingsTool()));
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("hotkeys");
  });

  it("opens a tab named by the core's settings-page event, even one without a button", async () => {
    const { bridge, prefs } = await openPage();
    act(() => bridge.emit("settings-page", "teleprompter"));
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("teleprompter");
    expect(document.querySelector('[data-guide-page="teleprompter"]')).not.toBeNull();
  });

  it("changes the active profile during a session only once the change is confirmed", async () => {
    const { bridge } = await openPage();
    const profile = { id: "p1", name: "Ana", jobTitle: "Dev" };
    bridge.answer("profile_list", () => [profile]);
    bridge.answer("assistant_save", ({ config }) => config);
    bridge.answer("stop_session", () => null);
    const { loadProfiles } = await import("../../../foundation/stores/profiles");
    const { liveSession } = await import("../../../foundation/stores/live-session");
    await act(async () => {
      await loadProfiles();
      liveSession.setState({ state: "Listening" });
    });
    const picker = document.querySelector<HTMLSelectElement>(".settings-profile-picker select")!;
    await act(async () => {
      fireEvent.change(picker, { target: { value: "p1" } });
      await settle();
    });
    expect(screen.getByRole("dialog", { name: "Change active profile?" })).toBeTruthy();
    expect(bridge.calls.map((c) => c.command)).not.toContain("assistant_save");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Stop & change" }));
      await settle();
      await settle();
    });
    const commands = bridge.calls.map((c) => c.command);
    expect(commands.indexOf("stop_session")).toBeGreaterThan(-1);
    expect(commands.indexOf("stop_session")).toBeLessThan(commands.indexOf("assistant_save"));
    expect(bridge.calls.find((c) => c.command === "assistant_save")?.args.config).toMatchObject({ profileId: "p1" });
  });

  it("opens a set-up user's page on the dashboard without ever showing the wizard", async () => {
    let wizardShown = false;
    const watch = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          wizardShown ||= node instanceof Element && (node.matches(".wizard-window") || node.querySelector(".wizard-window") !== null);
        }
      }
    });
    watch.observe(document.body, { childList: true, subtree: true });
    try {
      await openPage();
    } finally {
      watch.disconnect();
    }
    expect(document.querySelector('[data-guide-page="dashboard"]')).not.toBeNull();
    expect(wizardShown).toBe(false);
  });

  it.each([
    { setupVersion: 1, shown: '[data-guide-page="dashboard"]' },
    { setupVersion: 0, shown: ".wizard-window" },
  ])("renders a boot that ended before the first render as its page at once, not asked again ($setupVersion)", async ({ setupVersion, shown }) => {
    const { bridge, firstFrame } = await openPage({}, baseConfig({ setupVersion }), true);
    const first = document.createElement("div");
    first.innerHTML = firstFrame;
    expect(first.querySelector(shown)).not.toBeNull();
    expect(first.querySelector(".boot-screen")).toBeNull();
    expect(bridge.calls.filter((c) => c.command === "assistant_get")).toHaveLength(1);
  });

  it("shows the wizard while setup is pending, and the dashboard once it completes", async () => {
    const { bridge } = await openPage({}, baseConfig({ setupVersion: 0 }));
    bridge.answer("assistant_save", ({ config }) => config);
    bridge.answer("preferences_get", () => ({ onboardingCompleted: false, onboardingStep: 0 }));
    bridge.answer("preferences_save", () => null);
    expect(screen.getByRole("heading", { name: "Choose access" })).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: /YOUR API/ }));
      await settle();
    });
    // With an own key there is no account screen: after the key step comes the audio step, whose untouched panel
    // has nothing to save, then the profile step, whose untouched editor lets the wizard finish.
    bridge.answer("list_audio_devices", () => ["Speakers"]);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Continue" }));
      await settle();
    });
    expect(screen.getByRole("heading", { name: "Audio source" })).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Continue" }));
      await settle();
    });
    expect(screen.getByRole("heading", { name: "Knowledge for AI" })).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Open dashboard" }));
      await settle();
      await settle();
    });
    expect(bridge.calls.map((c) => c.command)).not.toContain("profile_save");
    const saves = bridge.calls.filter((c) => c.command === "assistant_save" || c.command === "preferences_save");
    expect(saves.map((c) => c.command)).toEqual(["assistant_save", "assistant_save", "preferences_save"]);
    expect(saves[1].args.config).toMatchObject({ accessMode: "ownKey", setupVersion: 1 });
    expect(saves[2].args).toEqual({ preferences: { onboardingCompleted: true, onboardingStep: 4 } });
    expect(document.querySelector('[data-guide-page="dashboard"]')).not.toBeNull();
  });

  it.each([
    { stored: "ownKey" as const, card: /PARLUNE ACCOUNT/ },
    { stored: "managedPreview" as const, card: /YOUR API/ },
  ])("a card looked at in the reopened wizard changes nothing on the way back ($stored)", async ({ stored, card }) => {
    const { bridge, prefs } = await openPage({}, baseConfig({ accessMode: stored }));
    bridge.answer("assistant_save", ({ config }) => config);
    bridge.answer("account_status", () => ({ signedIn: false }));
    act(() => prefs.setActiveSettingsTab("general"));
    act(() => prefs.setActiveSettingsTab("wizard"));
    await act(settle);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: card }));
      await settle();
    });
    fireEvent.click(screen.getByRole("button", { name: "Back to settings" }));
    await act(settle);
    expect(bridge.calls.map((c) => c.command)).not.toContain("assistant_save");
    const { assistantConfig } = await import("../../../foundation/stores/assistant-config");
    expect(assistantConfig.getState().config.accessMode).toBe(stored);
    expect(prefs.uiPreferences.getState().activeSettingsTab).toBe("general");
  });

  it("shows the capture-protection failure above the wizard", async () => {
    const { prefs } = await openPage();
    const { liveSession } = await import("../../../foundation/stores/live-session");
    act(() => prefs.setActiveSettingsTab("wizard"));
    act(() => liveSession.setState({ generationError: "Capture protection could not be applied." }));
    await act(settle);
    expect(screen.getByRole("alert").textContent).toContain("Capture protection could not be applied.");
    expect(screen.getByRole("heading", { name: "Choose access" })).toBeTruthy();
  });

  it("tells what the device-data deletion removed above the first-run wizard, which has no way back", async () => {
    const { bridge, prefs } = await openPage();
    bridge.answer("preferences_get", () => ({ consentAccepted: false, saveTranscripts: true, retentionDays: 30 }));
    bridge.answer("assistant_get", () => baseConfig({ setupVersion: 0 }));
    bridge.answer("data_wipe", () => {
      bridge.emit("copilot-event", { type: "uiAction", payload: { action: "dataWiped" } });
      return null;
    });
    act(() => prefs.setActiveSettingsTab("privacy"));
    await act(settle);
    fireEvent.change(screen.getByLabelText("Type DELETE to continue"), { target: { value: "DELETE" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Delete device data" }));
      await settle();
      await settle();
    });
    expect(screen.getByRole("heading", { name: "Choose access" })).toBeTruthy();
    expect(screen.getByRole("status").textContent).toContain("App data and connections deleted.");
    expect(screen.queryByRole("button", { name: "Back to settings" })).toBeNull();
  });
});
