import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { AssistantConfig } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;
Element.prototype.scrollTo = function scrollTo() {};

const profileId = "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f";
const config = (patch: Partial<AssistantConfig> = {}): AssistantConfig => ({
  profileId, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "teleprompter", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [], ...patch,
});
const script = (id: string, title: string, selected: boolean, position = "", company = "") => ({
  id, profileId, title, position, company, vacancy: "", content: `The ${title} text.`, selected, createdAt: 1, updatedAt: 1,
});
const opening = script("a", "Opening", true, "Backend Engineer", "Acme");
const closing = script("b", "Closing", false);

let bridge: ScriptedBridge;

/** The overlay in teleprompter mode, its scripts listed by `list`. */
async function mountOverlay(list: () => unknown, patch: Partial<AssistantConfig> = {}) {
  bridge = scriptedBridge("overlay");
  const answers: Record<string, unknown> = {
    assistant_get: config(patch), account_status: { configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 },
    get_session_metrics: {}, get_window_mode: { stealth: false, clickThrough: false, hidden: false, bgOpacity: 0.88 },
    hotkeys_get: { bindings: [], conflicts: [] }, installation_locale: "id-ID", installation_marker: "1", interview_list: [],
    preferences_get: null, secret_status: [], profile_list: [], show_settings: null,
  };
  for (const [command, answer] of Object.entries(answers)) bridge.answer(command, () => answer);
  bridge.answer("teleprompter_list", list);
  // The boot in Indonesian saves the languages it aligns to the locale.
  bridge.answer("assistant_save", ({ config: saved }) => saved);
  await freshPage(bridge);
  const { installPageTexts } = await import("../dictionary");
  installPageTexts();
  const { usePageEvents } = await import("../page-events/use-page-events");
  const { OverlayFrame } = await import("./Frame");
  const { loadAssistantConfig } = await import("../../foundation/stores/assistant-config");
  await loadAssistantConfig();
  function Page() {
    usePageEvents();
    return <OverlayFrame />;
  }
  render(<Page />);
  await act(settle);
}

const header = () => screen.getByRole("button", { name: /^Pilih naskah: / });
const dropdown = () => screen.queryByRole("dialog", { name: "Pilih naskah" });
const calls = (command: string) => bridge.calls.filter((c) => c.command === command);

describe("the overlay's script picker", () => {
  it.each([
    ["without a profile", { profileId: null }, () => [], "Pilih profil dahulu."],
    ["while loading", {}, () => new Promise(() => {}), "Memuat naskah…"],
    ["with no scripts", {}, () => [], "Belum ada naskah pada profil ini."],
    ["after a failed load", {}, () => Promise.reject({ code: "Database", messageId: "error.database", details: "disk I/O error" }), "disk I/O error"],
  ])("%s says so and still offers the library", async (_, patch, list, text) => {
    await mountOverlay(list, patch);
    expect(header().textContent).toBe("Naskah");
    fireEvent.click(header());
    const panel = dropdown()!;
    expect(panel.textContent).toContain(text);
    if (text !== "Belum ada naskah pada profil ini.") expect(panel.textContent).not.toContain("Belum ada naskah pada profil ini.");
    fireEvent.click(screen.getByRole("button", { name: "Kelola / buat naskah" }));
    await act(settle);
    expect(dropdown()).toBeNull();
    expect(calls("show_settings").at(-1)?.args).toEqual({ page: "teleprompter" });
  });

  it("lists the profile's scripts, selects the chosen one, closes and shows its title", async () => {
    let listed = [opening, closing];
    await mountOverlay(() => listed);
    expect(header().textContent).toBe("Opening");
    fireEvent.click(header());
    const first = screen.getByRole("button", { name: /^Opening/ });
    expect(first.textContent).toBe("OpeningBackend Engineer | Acme");
    expect(first.querySelector("[aria-label='✓']")).not.toBeNull();
    expect(screen.getByRole("button", { name: /^Closing/ }).textContent).toBe("Closing");
    bridge.answer("teleprompter_select", () => {
      listed = [{ ...opening, selected: false }, { ...closing, selected: true }];
      return null;
    });
    const lists = calls("teleprompter_list").length;
    fireEvent.click(screen.getByRole("button", { name: /^Closing/ }));
    expect(dropdown()).toBeNull();
    await act(settle);
    expect(calls("teleprompter_select")).toEqual([{ command: "teleprompter_select", args: { profileId, id: "b" } }]);
    expect(calls("teleprompter_list").length).toBe(lists + 1);
    expect(header().textContent).toBe("Closing");
    expect(document.querySelector(".teleprompter-paragraph")?.textContent).toBe("The Closing text.");
  });

  it("shows a failed selection over the teleprompter and keeps the shown script", async () => {
    await mountOverlay(() => [opening, closing]);
    bridge.answer("teleprompter_select", () => Promise.reject({ code: "Validation", messageId: "error.validation", details: "Naskah tidak ditemukan." }));
    fireEvent.click(header());
    fireEvent.click(screen.getByRole("button", { name: /^Closing/ }));
    await act(settle);
    expect(dropdown()).toBeNull();
    expect(screen.getByRole("alert").textContent).toContain("Naskah tidak ditemukan.");
    expect(header().textContent).toBe("Opening");
    expect(document.querySelector(".teleprompter-paragraph")?.textContent).toBe("The Opening text.");
  });

  it("picks up another window's change of this profile's scripts only", async () => {
    let listed = [closing];
    await mountOverlay(() => listed);
    const lists = calls("teleprompter_list").length;
    act(() => bridge.emit("teleprompter-changed", "another-profile"));
    await act(settle);
    expect(calls("teleprompter_list").length).toBe(lists);
    listed = [closing, opening];
    act(() => bridge.emit("teleprompter-changed", profileId));
    await act(settle);
    expect(header().textContent).toBe("Opening");
  });

  it("offers the picker and the scrolling beside the session options in the quick settings", async () => {
    const answer = deferred();
    await mountOverlay(() => [opening, closing]);
    bridge.answer("teleprompter_select", () => answer.promise);
    fireEvent.click(screen.getByRole("button", { name: "Pengaturan cepat overlay" }));
    fireEvent.click(screen.getByRole("tab", { name: "Sesi" }));
    expect(screen.getByRole("slider", { name: /Kecepatan gulir/ })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^Closing/ }));
    expect(screen.getByRole("dialog", { name: "Pengaturan cepat overlay" })).toBeTruthy();
    answer.resolve(null);
    await act(settle);
    expect(calls("teleprompter_select").at(-1)?.args).toEqual({ profileId, id: "b" });
  });
});
