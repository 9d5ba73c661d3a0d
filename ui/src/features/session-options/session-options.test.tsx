import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AssistantConfig, AssistantMode } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

let bridge: ScriptedBridge;
beforeEach(async () => {
  bridge = scriptedBridge("overlay");
  bridge.answer("assistant_save", (args) => args.config);
  await freshPage(bridge);
});
const saved = () => bridge.calls.filter((c) => c.command === "assistant_save").map((c) => c.args.config as AssistantConfig);

describe("workflows", () => {
  it.each([
    ["conversation", "interview", "casual"],
    ["interview", "technical", "technical"],
    ["meeting", "support", "meeting"],
  ] as const)("choosing %s while in %s leads to %s", async (group, from, to) => {
    const { workflows, modeForWorkflow } = await import("./workflows");
    expect(modeForWorkflow(workflows.find((w) => w.id === group)!, from)).toBe(to);
  });

  it("shows the template row for the conversation group, and the interview focus only when asked", async () => {
    const { WorkflowPicker } = await import("./WorkflowPicker");
    const chosen: AssistantMode[] = [];
    const { rerender } = render(<WorkflowPicker mode="sales" disabled={false} onChange={(m) => chosen.push(m)} />);
    fireEvent.click(screen.getByRole("button", { name: "Klien" }));
    expect(chosen).toEqual(["client"]);
    expect(screen.getByRole("group", { name: "Template percakapan" })).toBeTruthy();
    rerender(<WorkflowPicker mode="technical" disabled={false} includeInterviewFocus={false} onChange={() => {}} />);
    expect(screen.queryByRole("group", { name: "Fokus interview" })).toBeNull();
    rerender(<WorkflowPicker mode="technical" disabled onChange={() => {}} />);
    expect(screen.getByRole("button", { name: "Teknis" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Interview" }).title).toBe("Akhiri sesi untuk mengganti fitur");
  });
});

const search = (text: string) => {
  fireEvent.change(document.querySelector(".select-search") as HTMLInputElement, { target: { value: text } });
  return screen.queryAllByRole("option").map((o) => o.textContent);
};

describe("language and translation pickers", () => {
  it("finds a language by either name, keeps off on top in English, and saves off or a language", async () => {
    const { installPageTexts } = await import("../../pages/dictionary");
    installPageTexts();
    const { TranslationPicker } = await import("./TranslationPicker");
    const patches: Array<Partial<AssistantConfig>> = [];
    const config = { translations: true, translationLanguage: "Japanese" } as AssistantConfig;
    render(<TranslationPicker config={config} onChange={(p) => patches.push(p)} />);
    expect(screen.getByRole("combobox", { name: "Translation" }).textContent).toBe("Japanese");
    fireEvent.click(screen.getByRole("combobox", { name: "Translation" }));
    expect(search("indo")).toEqual(["Indonesian"]);
    expect(search("of")[0]).toBe("Off");
    fireEvent.click(screen.getAllByRole("option")[0]);
    fireEvent.click(screen.getByRole("combobox", { name: "Translation" }));
    fireEvent.click(screen.getByRole("option", { name: "Korean" }));
    expect(patches).toEqual([{ translations: false }, { translations: true, translationLanguage: "Korean" }]);
  });
});

describe("the language picker in Indonesian", () => {
  it("shows the display name, opens on a language search and stores the English name", async () => {
    await freshPage(bridge, { mirtoai_locale: "id-ID" });
    const { LanguagePicker } = await import("./LanguagePicker");
    const chosen: string[] = [];
    render(<LanguagePicker label="Bahasa sumber" value="English" onChange={(v) => chosen.push(v)} />);
    const picker = screen.getByRole("combobox", { name: "Bahasa sumber" });
    expect(picker.textContent).toBe("Inggris");
    fireEvent.click(picker);
    await act(settle);
    const field = screen.getByRole("searchbox", { name: "Cari bahasa sumber" }) as HTMLInputElement;
    expect(field.placeholder).toBe("Cari bahasa…");
    expect(document.activeElement).toBe(field);
    expect(screen.getByRole("option", { name: /^Inggris/ }).querySelector("small")?.textContent).toBe("English");
    expect(search("zzz")).toEqual([]);
    expect(screen.getByText("Bahasa tidak ditemukan.")).toBeTruthy();
    expect(search("jepang").map((t) => t?.replace("Japanese", ""))).toEqual(["Jepang"]);
    fireEvent.click(screen.getByRole("option", { name: /^Jepang/ }));
    expect(chosen).toEqual(["Japanese"]);
  });
});

describe("transcription vocabulary", () => {
  it("stores the typed terms trimmed, without empty parts or repeats", async () => {
    const { VocabularyEditor } = await import("./VocabularyEditor");
    render(<VocabularyEditor />);
    fireEvent.change(screen.getByRole("textbox", { name: "Nama dan istilah teknis" }), { target: { value: " a, b, , a " } });
    fireEvent.click(screen.getByRole("button", { name: "Simpan istilah" }));
    await act(settle);
    expect(saved().at(-1)?.transcriptionTerms).toEqual(["a", "b"]);
    expect((screen.getByRole("textbox", { name: "Nama dan istilah teknis" }) as HTMLTextAreaElement).value).toBe("a, b");
  });
});

describe("assistant controls", () => {
  it.each([
    ["meeting", /^(Bahasa catatan|Notes language)$/, true, false],
    ["translate", "Terjemahkan ke", false, false],
    ["technical", "Bahasa jawaban AI", true, true],
  ] as const)("in %s names the answer language %s", async (mode, answerLabel, translation, coding) => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, mode } });
    const { AssistantControls } = await import("../session-panels/AssistantControls");
    render(<AssistantControls />);
    expect(screen.getByRole("combobox", { name: answerLabel })).toBeTruthy();
    expect(screen.queryByRole("combobox", { name: "Terjemahan" }) !== null).toBe(translation);
    expect(screen.queryByRole("combobox", { name: "Bahasa coding" }) !== null).toBe(coding);
  });

  it("saves the English-to-Indonesian shortcut as one change", async () => {
    const { AssistantControls } = await import("../session-panels/AssistantControls");
    render(<AssistantControls />);
    fireEvent.click(screen.getByRole("button", { name: "Inggris → Indonesia" }));
    await act(settle);
    expect(saved().at(-1)).toMatchObject({ sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: true });
  });
});

describe("session references", () => {
  const doc = (id: string) => ({ id, updatedAt: 1, profileId: "p", title: `Doc ${id}`, kind: "sop", content: "x" });

  it("disables the unchosen boxes at three references and enables them again when one is removed", async () => {
    bridge.answer("knowledge_list", () => ["a", "b", "c", "d"].map(doc));
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId: "p", knowledgeIds: ["a", "b", "c"] } });
    const { SessionReferences } = await import("../references/SessionReferences");
    render(<SessionReferences />);
    await act(settle);
    const box = (name: string) => screen.getByRole("checkbox", { name: new RegExp(`^${name}`) }) as HTMLInputElement;
    expect([box("Doc a").disabled, box("Doc d").disabled]).toEqual([false, true]);
    fireEvent.click(box("Doc b"));
    await act(settle);
    expect(saved().at(-1)?.knowledgeIds).toEqual(["a", "c"]);
    expect(box("Doc d").disabled).toBe(false);
  });

  it("drops a list that arrives after its profile was removed", async () => {
    const { deferred } = await import("../../test/scripted-bridge");
    const late = deferred<unknown>();
    bridge.answer("knowledge_list", () => late.promise);
    const { knowledge, loadKnowledge } = await import("../../foundation/stores/knowledge");
    const loading = loadKnowledge("p");
    await settle();
    bridge.emit("profile-removed", "p");
    late.resolve([doc("a")]);
    await loading;
    expect(knowledge.getState().documents).toEqual({});
  });
});

describe("answer behaviour", () => {
  it.each([
    ["meeting", "Rangkuman AI", true, false],
    ["translate", "Jawaban AI", false, false],
    ["interview", "Jawaban AI", true, true],
    ["casual", "Jawaban AI", true, false],
  ] as const)("in %s labels the trigger %s, with length %s and style %s", async (mode, trigger, length, style) => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, mode } });
    const { AnswerBehaviour } = await import("./AnswerBehaviour");
    render(<AnswerBehaviour />);
    expect(screen.getByText(trigger)).toBeTruthy();
    expect(screen.queryByRole("combobox", { name: "Panjang jawaban" }) !== null).toBe(length);
    expect(screen.queryByRole("combobox", { name: "Gaya tutur jawaban" }) !== null).toBe(style);
  });

  const choose = (label: string, value: string) => {
    const native = screen.getByRole("combobox", { name: label }).parentElement?.querySelector("select") as HTMLSelectElement;
    fireEvent.change(native, { target: { value } });
  };

  it("saves each field at once, shows a refusal in the answer area, and locks while finalizing", async () => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    const { liveSession } = await import("../../foundation/stores/live-session");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, mode: "technical" } });
    const { AnswerBehaviour } = await import("./AnswerBehaviour");
    render(<AnswerBehaviour />);
    choose("Pemicu AI", "manual");
    choose("Gaya tutur jawaban", "direct");
    await act(settle);
    expect(saved().map((c) => [c.answerMode, c.answerStyle])).toEqual([["manual", "natural"], ["manual", "direct"]]);
    bridge.answer("assistant_save", () => { throw { kind: "Validation", message: "error.validation", details: null }; });
    choose("Panjang jawaban", "detailed");
    await act(settle);
    expect(liveSession.getState().generationError).toBeTruthy();
    act(() => liveSession.setState({ metrics: { ...(liveSession.getState().metrics ?? {}), finalizing: true } as never }));
    for (const name of ["Pemicu AI", "Panjang jawaban", "Gaya tutur jawaban"]) {
      expect((screen.getByRole("combobox", { name }) as HTMLButtonElement).disabled).toBe(true);
    }
  });
});

describe("workflow picker under a tour", () => {
  it("shows the guided mode's group so its button can be highlighted, keeping the current group pressed", async () => {
    const { noGuideFocus, setGuideFocus } = await import("../../foundation/stores/guide-focus");
    const { WorkflowPicker } = await import("./WorkflowPicker");
    act(() => setGuideFocus({ mode: "sales", view: null }));
    render(<WorkflowPicker mode="interview" disabled={false} onChange={() => {}} />);
    expect(document.querySelector("[data-guide='feature-sales']")).not.toBeNull();
    expect(screen.getByRole("button", { name: "Interview" }).getAttribute("aria-pressed")).toBe("true");
    act(() => setGuideFocus(noGuideFocus));
    expect(document.querySelector("[data-guide='feature-sales']")).toBeNull();
    expect(document.querySelector("[data-guide='feature-technical']")).not.toBeNull();
  });
});
