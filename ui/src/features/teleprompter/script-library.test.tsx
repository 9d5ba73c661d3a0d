import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import type { TeleprompterScript } from "./script-store";

afterEach(cleanup);

let bridge: ScriptedBridge;
let stored: TeleprompterScript[];
const profile = { id: "p1", name: "Rina", jobTitle: "Data Engineer", resumeDigest: "", resumeContent: "Five years of SQL", notes: "", jobDescription: "" };
const scriptOf = (id: string, title: string, extra: Partial<TeleprompterScript> = {}): TeleprompterScript => ({
  id, profileId: "p1", title, position: "Data Engineer", company: "", vacancy: "", content: "Halo", selected: false,
  createdAt: 1, updatedAt: 1, ...extra,
});

beforeEach(async () => {
  bridge = scriptedBridge("settings");
  stored = [scriptOf("s1", "Intro A")];
  bridge.answer("profile_list", () => [profile]);
  bridge.answer("teleprompter_list", () => stored);
  bridge.answer("teleprompter_save", (args) => {
    const saved = args.script as TeleprompterScript;
    stored = [...stored.filter((s) => s.id !== saved.id), saved];
    return null;
  });
  bridge.answer("teleprompter_select", (args) => {
    stored = stored.map((s) => ({ ...s, selected: s.id === args.id }));
    return null;
  });
  bridge.answer("teleprompter_delete", (args) => {
    stored = stored.filter((s) => s.id !== args.id);
    return null;
  });
  bridge.answer("assistant_save", (args) => args.config);
});

async function mount(storage: Record<string, string> = {}) {
  await freshPage(bridge, { mirtoai_locale: "en-US", ...storage });
  (await import("../../pages/dictionary")).installPageTexts();
  const { assistantConfig } = await import("../../foundation/stores/assistant-config");
  assistantConfig.setState((s) => ({ config: { ...s.config, profileId: "p1", mode: "interview" }, loaded: true }));
  const { ScriptLibrary } = await import("./ScriptLibrary");
  const view = render(<ScriptLibrary />);
  await act(settle);
  return view;
}
const field = (name: string) => screen.getByRole("textbox", { name }) as HTMLInputElement;
const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const click = async (name: string | RegExp) => {
  fireEvent.click(button(name));
  await act(settle);
};
const sent = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => c.args);

describe("script library", () => {
  it("keeps a draft across a tab change and locks the list while it is dirty", async () => {
    const first = await mount();
    await click(/^Intro A/);
    fireEvent.change(field("Script title"), { target: { value: "Intro A, longer" } });
    expect(button("New").disabled).toBe(true);
    expect(button(/^Intro A/).disabled).toBe(true);
    first.unmount();
    const { ScriptLibrary } = await import("./ScriptLibrary");
    render(<ScriptLibrary />);
    await act(settle);
    expect(field("Script title").value).toBe("Intro A, longer");
    expect(screen.getByText("Unsaved")).toBeTruthy();
    await click("Save");
    expect(sent("teleprompter_save").at(-1)?.script).toMatchObject({ id: "s1", title: "Intro A, longer" });
    expect(screen.getByRole("status").textContent).toBe("Script saved to this profile.");
    expect(screen.getByText("Saved")).toBeTruthy();
    expect(button("New").disabled).toBe(false);
  });

  it("offers the older version's text, and stops offering it once saved into the profile", async () => {
    await mount({ mirtoai_legacy_teleprompter_draft: JSON.stringify("My old introduction") });
    await click("Assign to this profile");
    expect(field("Script title").value).toBe("Naskah lama");
    expect(button("Assign to this profile").disabled).toBe(true);
    await click("Save");
    expect(sent("teleprompter_save").at(-1)?.script).toMatchObject({ title: "Naskah lama", content: "My old introduction" });
    expect(screen.queryByRole("button", { name: "Assign to this profile" })).toBeNull();
    expect(localStorage.getItem("mirtoai_legacy_teleprompter_draft")).toBeNull();
  });

  it("duplicates a saved script as an unsaved copy with a cut title", async () => {
    stored = [scriptOf("s1", "x".repeat(250), { selected: true })];
    await mount();
    await click(/^x+/);
    await click("Duplicate");
    expect(field("Script title").value).toBe(`${"x".repeat(180)} | salinan`);
    expect(screen.getByText("Unsaved")).toBeTruthy();
    expect(button("Use in overlay").disabled).toBe(true);
    await click("Save");
    const copy = sent("teleprompter_save").at(-1)?.script as TeleprompterScript;
    expect(copy.id).not.toBe("s1");
    expect(copy.selected).toBe(false);
  });

  it.each([
    {
      locale: "en-US", outline: "Introduction outline", prompt: "Introduction prompt", title: "Introduction | Data Engineer",
      lines: ["[Introduction]", "Hello, my name is Rina. I am interested in the Data Engineer position at Acme."],
      ask: "Help me write a short interview introduction script for one job opening.",
    },
    {
      locale: "id-ID", outline: "Kerangka perkenalan", prompt: "Prompt perkenalan", title: "Perkenalan | Data Engineer",
      lines: ["[Perkenalan]", "Halo, nama saya Rina. Saya tertarik pada posisi Data Engineer di Acme."],
      ask: "Bantu saya menulis naskah perkenalan interview singkat untuk satu lowongan.",
    },
  ])("fills the outline only into a blank script and copies the prompt, in $locale", async ({ locale, outline, prompt, title, lines, ask }) => {
    const copied: string[] = [];
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: async (text: string) => void copied.push(text) } });
    await mount({ mirtoai_locale: locale });
    await click(locale === "en-US" ? "New" : "Baru");
    fireEvent.change(field(locale === "en-US" ? "Company" : "Perusahaan"), { target: { value: "Acme" } });
    await click(outline);
    expect(field(locale === "en-US" ? "Script title" : "Judul naskah").value).toBe(title);
    const content = screen.getByPlaceholderText(/Write or paste|Tulis atau tempel/) as HTMLTextAreaElement;
    expect(content.value.split("\n").slice(0, 2)).toEqual(lines);
    expect(button(outline).disabled).toBe(true);
    await click(prompt);
    expect(copied).toHaveLength(1);
    expect(copied[0].startsWith(ask)).toBe(true);
    if (locale === "id-ID") return;
    fireEvent.change(content, { target: { value: "   " } });
    expect(button(outline).disabled).toBe(false);
    expect(document.querySelector(".script-words")?.textContent).toBe("0 words");
    expect(button("Save").disabled).toBe(true);
  });

  it("uses a script in the overlay: selects it, then switches the overlay to the teleprompter", async () => {
    await mount();
    await click(/^Intro A/);
    await click("Use in overlay");
    expect(sent("teleprompter_select")).toEqual([{ profileId: "p1", id: "s1" }]);
    expect(sent("assistant_save").at(-1)?.config).toMatchObject({ mode: "teleprompter" });
    expect(button("Selected in overlay")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("Script is active in the overlay.");
  });

  it("asks in its own dialog before deleting, and drops the deleted script's draft", async () => {
    await mount();
    await click(/^Intro A/);
    await click("Delete script");
    const question = screen.getByRole("alertdialog", { name: "Delete this script from the profile?" });
    fireEvent.click(within(question).getByRole("button", { name: "Cancel" }));
    expect(sent("teleprompter_delete")).toEqual([]);
    await click("Delete script");
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await act(settle);
    expect(sent("teleprompter_delete")).toEqual([{ profileId: "p1", id: "s1" }]);
    expect(screen.getByText("Select a script or create one.")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("Script deleted.");
  });

  it("in a plan's introduction mode saves, attaches the script to the plan and returns", async () => {
    await mount();
    const { interviews, newInterviewPlan, editPlan } = await import("../../foundation/stores/interviews");
    const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
    const { editScript, newScript } = await import("./script-store");
    const plan = { ...newInterviewPlan("p1", "Data Engineer"), title: "Acme HR" };
    act(() => {
      editPlan(plan);
      interviews.setState({ introductionTargetPlanId: plan.id });
      editScript("p1", { script: { ...newScript("p1"), title: "Introduction | Data Engineer", content: "Hello" }, dirty: true, saved: false });
    });
    expect(screen.getByRole("note").textContent).toContain("Introduction for Acme HR");
    await click("Save & return");
    const saved = sent("teleprompter_save").at(-1)?.script as TeleprompterScript;
    expect(interviews.getState().planDrafts[plan.id]).toMatchObject({ dirty: true, value: { introductionScriptId: saved.id } });
    expect(interviews.getState().introductionTargetPlanId).toBeNull();
    expect(uiPreferences.getState().activeSettingsTab).toBe("interviews");
  });

  it("outside the desktop program saves nothing", async () => {
    await freshPage(null, { mirtoai_locale: "en-US" });
    (await import("../../pages/dictionary")).installPageTexts();
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState((s) => ({ config: { ...s.config, profileId: "p1" } }));
    const { ScriptLibrary } = await import("./ScriptLibrary");
    render(<ScriptLibrary />);
    await act(settle);
    await click("New");
    fireEvent.change(field("Script title"), { target: { value: "T" } });
    fireEvent.change(screen.getByPlaceholderText(/Write or paste/), { target: { value: "Text" } });
    expect(button("Save").disabled).toBe(true);
    expect(button("Use in overlay").disabled).toBe(true);
  });
});
