import { beforeEach, describe, expect, it, vi } from "vitest";

const list = vi.fn();
const select = vi.fn();
vi.mock("../../foundation/client/commands", () => ({
  teleprompterList: (id: string) => list(id),
  teleprompterSave: vi.fn(async () => null),
  teleprompterSelect: (p: string, id: string) => select(p, id),
  teleprompterDelete: vi.fn(async () => null),
}));
vi.mock("../../foundation/bridge/desktop", () => ({ insideDesktop: () => true }));

const { assistantConfig } = await import("../../foundation/stores/assistant-config");
const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
const { loadScripts, newScript, scriptStore, selectScript } = await import("./script-store");

const script = (id: string, selected: boolean, content = `text ${id}`) => ({ ...newScript("p"), id, selected, content });

function activate(profileId: string | null) {
  assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId } });
}

describe("script store", () => {
  beforeEach(() => {
    list.mockReset();
    select.mockReset();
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

  it("without a profile holds nothing and empties the text", async () => {
    activate(null);
    await loadScripts("");
    expect(list).not.toHaveBeenCalled();
    expect(uiPreferences.getState().teleprompterConfig.text).toBe("");
  });
});
