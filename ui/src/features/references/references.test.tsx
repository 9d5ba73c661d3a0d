import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import type { KnowledgeDocument } from "../../foundation/client/records";

afterEach(cleanup);

let bridge: ScriptedBridge;
let stored: KnowledgeDocument[];
const doc = (id: string, title: string, content = "Facts"): KnowledgeDocument =>
  ({ id, updatedAt: 1, profileId: "p1", title, kind: "product", content });

beforeEach(async () => {
  bridge = scriptedBridge("settings");
  stored = [doc("d1", "Pricing")];
  bridge.answer("knowledge_list", () => stored);
  bridge.answer("knowledge_save", (args) => {
    const saved = { ...(args.document as KnowledgeDocument), updatedAt: 2 };
    stored = [...stored.filter((d) => d.id !== saved.id), saved];
    return saved;
  });
  bridge.answer("knowledge_delete", (args) => {
    stored = stored.filter((d) => d.id !== args.id);
    return null;
  });
  await freshPage(bridge);
});

const mount = async () => {
  const { ReferenceLibrary } = await import("./ReferenceLibrary");
  render(<ReferenceLibrary profileId="p1" />);
  await act(settle);
};
const field = (name: string) => screen.getByRole("textbox", { name }) as HTMLInputElement;
const entry = (title: RegExp) => screen.getByRole("button", { name: title });

describe("reference library", () => {
  it("keeps an unsaved edit across documents, marks it, and drops it once saved", async () => {
    await mount();
    fireEvent.click(entry(/^Pricing/));
    fireEvent.change(field("Judul"), { target: { value: "Pricing 2026" } });
    fireEvent.click(screen.getByRole("button", { name: "Tambah" }));
    expect(field("Judul").value).toBe("");
    expect(screen.getByRole("button", { name: /^Referensi baru.* \| draft$/ })).toBeTruthy();
    fireEvent.click(entry(/^Pricing 2026/));
    expect(field("Judul").value).toBe("Pricing 2026");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "knowledge_save")?.args.document).toMatchObject({ id: "d1", title: "Pricing 2026" });
    expect(screen.getByRole("status").textContent).toBe("Referensi tersimpan. Pilih melalui Referensi sesi untuk menggunakannya.");
    const { knowledge } = await import("../../foundation/stores/knowledge");
    expect(knowledge.getState().documentDrafts.d1).toBeUndefined();
    expect(knowledge.getState().drafts.p1).toMatchObject({ id: "d1", updatedAt: 2 });
  });

  it("refuses a blank title or text, and keeps a typed title when importing", async () => {
    bridge.answer("profile_import_cv", () => ({ text: "Imported text", sourceName: "sop.pdf" }));
    await mount();
    fireEvent.click(screen.getByRole("button", { name: "Tambah" }));
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Impor dokumen" }));
    await act(settle);
    expect(field("Judul").value).toBe("sop.pdf");
    fireEvent.change(field("Judul"), { target: { value: "Refunds" } });
    fireEvent.click(screen.getByRole("button", { name: "Impor dokumen" }));
    await act(settle);
    expect(field("Judul").value).toBe("Refunds");
    expect(field("Teks referensi").value).toBe("Imported text");
    expect(bridge.calls.filter((c) => c.command === "profile_import_cv").map((c) => c.args)).toEqual([{ sourcePath: null }, { sourcePath: null }]);
    expect(save.disabled).toBe(false);
  });

  it("deletes a saved document only after the question, and keeps the edit when a save fails", async () => {
    await mount();
    fireEvent.click(entry(/^Pricing/));
    fireEvent.change(field("Teks referensi"), { target: { value: "New facts" } });
    bridge.answer("knowledge_save", () => { throw { kind: "Validation", message: "error.validation", details: null }; });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await act(settle);
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(field("Teks referensi").value).toBe("New facts");
    fireEvent.click(screen.getByRole("button", { name: "Hapus referensi" }));
    expect(bridge.calls.some((c) => c.command === "knowledge_delete")).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "knowledge_delete")?.args).toEqual({ id: "d1", profileId: "p1" });
    expect(screen.getByText("Belum ada referensi.")).toBeTruthy();
    expect(screen.getByText("Pilih referensi atau tambahkan yang baru.")).toBeTruthy();
  });

  it("locks saving while a session runs, and shows the session picker only for the active profile", async () => {
    const { liveSession } = await import("../../foundation/stores/live-session");
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    liveSession.setState({ state: "Listening" });
    await mount();
    fireEvent.click(entry(/^Pricing/));
    expect(screen.getByText("End the session before changing references.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole("group", { name: /^(Referensi sesi|Session references)$/ })).toBeNull();
    act(() => assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId: "p1", knowledgeIds: ["d1"] } }));
    expect(screen.getByRole("group", { name: /^(Referensi sesi|Session references)$/ })).toBeTruthy();
    expect(entry(/^Pricing/).textContent).toContain("| dipakai");
  });

  it("drops the open documents and edits of a removed profile, and a late list after a wipe", async () => {
    await mount();
    fireEvent.click(entry(/^Pricing/));
    fireEvent.change(field("Judul"), { target: { value: "Changed" } });
    const { knowledge, loadKnowledge, resetKnowledge } = await import("../../foundation/stores/knowledge");
    act(() => bridge.emit("profile-removed", "p1"));
    expect(knowledge.getState()).toMatchObject({ drafts: {}, documentDrafts: {}, documents: {} });
    let release!: () => void;
    bridge.answer("knowledge_list", () => new Promise((resolve) => (release = () => resolve(stored))));
    const late = loadKnowledge("p1");
    await settle();
    resetKnowledge();
    release();
    await late;
    expect(knowledge.getState().documents).toEqual({});
  });
});

describe("profile tab's references view", () => {
  it("opens only for a stored profile, and a tour step naming it forces it", async () => {
    const profile = { id: "p1", name: "Ana Putri", jobTitle: "Backend Engineer", resumeContent: "", resumeDigest: "", jobDescription: "",
      notes: "", customInstructions: "", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 1, updatedAt: 1 };
    bridge.answer("profile_list", () => [profile]);
    bridge.answer("profile_token_budget", () => ({ used: 0, limit: 1 }));
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId: "p1" } });
    const { setGuideFocus } = await import("../../foundation/stores/guide-focus");
    const { ProfileScreen } = await import("../../pages/settings/profile/ProfileScreen");
    render(<ProfileScreen />);
    await act(settle);
    expect(document.querySelector(".reference-library")).toBeNull();
    act(() => setGuideFocus({ mode: null, view: "references" }));
    await act(settle);
    expect(document.querySelector("[data-guide='profile-references']")).not.toBeNull();
    expect(screen.getByRole("button", { name: /^Pricing/ })).toBeTruthy();
  });
});
