import { beforeEach, describe, expect, it, vi } from "vitest";

const list = vi.fn();
const select = vi.fn();
const save = vi.fn();
vi.mock("../../foundation/client/commands", () => ({
  teleprompterList: (id: string) => list(id),
  teleprompterSave: (script: unknown) => save(script),
  teleprompterSelect: (p: string, id: string) => select(p, id),
  teleprompterDelete: vi.fn(async () => null),
}));
vi.mock("../../foundation/bridge/desktop", () => ({ insideDesktop: () => true }));

const { assistantConfig } = await import("../../foundation/stores/assistant-config");
const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
const { editScript, loadScripts, newScript, removeScript, saveScript, scriptStore, selectScript } = await import("./script-store");

const script = (id: string, selected: boolean, content = `text ${id}`) => ({ ...newScript("p"), id, selected, content });

function activate(profileId: string | null) {
  assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId } });
}

describe("script store", () => {
  beforeEach(() => {
    list.mockReset();
    select.mockReset();
    save.mockReset();
    save.mockResolvedValue(null);
    list.mockResolvedValue([]);
    scriptStore.setState({ drafts: {} });
  });

  it("drops a reply a newer load overtook and shows the selected script", async () => {
    activate("p");
    let answerFirst: (value: unknown) => void = () => {};
    list.mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve)));
    list.mockImplementationOnce(async () => [script("b", true, "newer")]);
    const first = loadScripts("p");
    await loadScripts("p");
    answerFirst([script("a", true, "older")]);
    await first;
    expect(scriptStore.getState().scripts.map((s) => s.id)).toEqual(["b"]);
    expect(uiPreferences.getState().teleprompterConfig.text).toBe("newer");
  });

  it("drops a reply once the active profile changed, and refuses a script of another profile", async () => {
    activate("p");
    list.mockImplementationOnce(async () => {
      activate("q");
      return [script("a", true)];
    });
    await loadScripts("p");
    expect(scriptStore.getState().scripts.map((s) => s.id)).not.toContain("a");
    await expect(selectScript(script("a", false))).rejects.toThrow("Pilih naskah dari profil aktif.");
    expect(select).not.toHaveBeenCalled();
  });

  it("a select answered after the active profile changed leaves the store on the new profile", async () => {
    activate("p");
    list.mockResolvedValueOnce([script("a", false)]);
    await loadScripts("p");
    select.mockImplementationOnce(async () => {
      activate("q");
      await loadScripts("q");
      return null;
    });
    list.mockResolvedValueOnce([{ ...script("z", true), profileId: "q" }]);
    await selectScript(script("a", false));
    expect(scriptStore.getState().profileId).toBe("q");
    expect(scriptStore.getState().scripts.map((s) => s.id)).toEqual(["z"]);
    expect(list).toHaveBeenCalledTimes(2);
  });

  it("without a profile holds nothing and empties the text", async () => {
    activate(null);
    await loadScripts("");
    expect(list).not.toHaveBeenCalled();
    expect(uiPreferences.getState().teleprompterConfig.text).toBe("");
  });
});

describe("script drafts", () => {
  beforeEach(() => {
    list.mockReset();
    list.mockResolvedValue([]);
    save.mockReset();
    save.mockResolvedValue(null);
    scriptStore.setState({ drafts: {} });
    activate("p");
  });

  const draftOf = (profileId: string) => scriptStore.getState().drafts[profileId];

  it.each([
    { name: "settles on save when unchanged", typedDuringSave: false, after: { dirty: false, saved: true } },
    { name: "stays dirty when typed into during the save", typedDuringSave: true, after: { dirty: true, saved: false } },
  ])("a draft $name", async ({ typedDuringSave, after }) => {
    const edited = { ...script("a", false), title: "Intro" };
    editScript("p", { script: edited, dirty: true, saved: false });
    editScript("q", { script: { ...script("z", false), profileId: "q" }, dirty: true, saved: false });
    save.mockImplementationOnce(async () => {
      if (typedDuringSave) editScript("p", { script: { ...edited, content: "more" }, dirty: true, saved: false });
      return null;
    });
    await saveScript(edited);
    expect(draftOf("p")).toMatchObject(after);
    expect(draftOf("q")).toMatchObject({ dirty: true });
  });

  it("drops the draft of a removed script only", async () => {
    editScript("p", { script: script("a", false), dirty: true, saved: true });
    editScript("q", { script: { ...script("a2", false), profileId: "q" }, dirty: true, saved: true });
    await removeScript(script("b", false));
    expect(draftOf("p")).toBeDefined();
    await removeScript(script("a", false));
    expect(draftOf("p")).toBeUndefined();
    expect(draftOf("q")).toBeDefined();
  });

  it("clears the older version's text once a script holds it", async () => {
    localStorage.setItem("mirtoai_legacy_teleprompter_draft", JSON.stringify("old words"));
    window.dispatchEvent(new StorageEvent("storage", { key: "mirtoai_legacy_teleprompter_draft" }));
    expect(scriptStore.getState().legacyText).toBe("old words");
    await saveScript(script("a", false, "other words"));
    expect(scriptStore.getState().legacyText).toBe("old words");
    await saveScript(script("b", false, "old words"));
    expect(scriptStore.getState().legacyText).toBe("");
    expect(localStorage.getItem("mirtoai_legacy_teleprompter_draft")).toBeNull();
  });
});
