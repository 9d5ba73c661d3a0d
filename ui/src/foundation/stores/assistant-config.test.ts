import { beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import type { AssistantConfig } from "../client/records";

let bridge: ScriptedBridge;
let store: typeof import("./assistant-config");
let session: typeof import("./live-session");
let prefs: typeof import("./ui-preferences");

async function page(storage: Record<string, string> = {}) {
  bridge = scriptedBridge();
  bridge.answer("installation_locale", () => "en-US");
  bridge.answer("installation_marker", () => "");
  bridge.answer("assistant_save", ({ config }) => config);
  bridge.answer("stop_session", () => null);
  await freshPage(bridge, storage);
  store = await import("./assistant-config");
  session = await import("./live-session");
  prefs = await import("./ui-preferences");
}

const saved = () => bridge.calls.filter((c) => c.command === "assistant_save").map((c) => c.args.config as AssistantConfig);

beforeEach(() => page());

describe("save", () => {
  it.each([
    { patch: { mode: "sales" }, expected: { mode: "sales", answerMode: "manual", interviewPlanId: null } },
    { patch: { mode: "sales", answerMode: "automatic" }, expected: { mode: "sales", answerMode: "automatic", interviewPlanId: null } },
    { patch: { mode: "technical" }, expected: { mode: "technical", answerMode: "automatic", interviewPlanId: "plan-1" } },
    { patch: { mode: "meeting" }, expected: { mode: "meeting", answerMode: "automatic", interviewPlanId: null } },
  ] as const)("$patch", async ({ patch, expected }) => {
    store.assistantConfig.setState((s) => ({ config: { ...s.config, interviewPlanId: "plan-1", knowledgeIds: ["k"] } }));
    await store.saveAssistantConfig(patch);
    expect(store.assistantConfig.getState().config).toMatchObject({ ...expected, knowledgeIds: ["k"] });
    expect(saved()[0]).toMatchObject(expected);
  });

  it("stops a running session first when the profile changes, clears plan and references, resets the session", async () => {
    store.assistantConfig.setState((s) => ({ config: { ...s.config, profileId: "a", interviewPlanId: "p", knowledgeIds: ["k"] }, loaded: true }));
    session.liveSession.setState({ state: "Listening", generationError: "old" });
    await store.saveAssistantConfig({ profileId: "b" });
    expect(bridge.calls.map((c) => c.command)).toEqual(["stop_session", "assistant_save"]);
    expect(store.assistantConfig.getState().config).toMatchObject({ profileId: "b", interviewPlanId: null, knowledgeIds: [] });
    expect(session.liveSession.getState()).toMatchObject({ state: "Stopped", generationError: null });
  });

  it("reaches the core in call order even when the first save is slow, and goes on after a failure", async () => {
    const slow = deferred<AssistantConfig>();
    let n = 0;
    bridge.answer("assistant_save", ({ config }) => (n++ === 0 ? slow.promise : config));
    const first = store.saveAssistantConfig({ codingLanguage: "Go" });
    const second = store.saveAssistantConfig({ codingLanguage: "Rust" });
    await settle();
    expect(saved().map((c) => c.codingLanguage)).toEqual(["Go"]);
    slow.reject({ code: "Validation", messageId: "error.preferences_invalid" });
    await expect(first).rejects.toEqual({ code: "Validation", messageId: "error.preferences_invalid" });
    await second;
    expect(saved().map((c) => c.codingLanguage)).toEqual(["Go", "Rust"]);
    expect(store.assistantConfig.getState().config.codingLanguage).toBe("Rust");
    await expect(store.waitForConfigSaves()).resolves.toBeUndefined();
  });

  it("leaves the configuration unchanged when the core refuses", async () => {
    bridge.answer("assistant_save", () => Promise.reject({ code: "SessionActive", messageId: "error.session_active" }));
    await expect(store.saveAssistantConfig({ mode: "meeting" })).rejects.toMatchObject({ code: "SessionActive" });
    expect(store.assistantConfig.getState().config.mode).toBe("interview");
    expect(prefs.uiPreferences.getState().teleprompterConfig.enabled).toBe(false);
  });

  it.each([
    { patch: { answerLanguage: "English" }, silent: false, custom: "true" },
    { patch: { answerLanguage: "English" }, silent: true, custom: null },
    { patch: { answerStyle: "direct" }, silent: false, custom: null },
  ] as const)("marks languages customised for $patch (silent $silent)", async ({ patch, silent, custom }) => {
    await store.saveAssistantConfig(patch, silent);
    expect(localStorage.getItem("parlune_language_custom")).toBe(custom);
  });

  it("turns the teleprompter view on with the teleprompter mode", async () => {
    await store.saveAssistantConfig({ mode: "teleprompter" });
    expect(prefs.uiPreferences.getState().teleprompterConfig).toMatchObject({ enabled: true, isAutoScroll: false });
  });
});

describe("load", () => {
  const stored = (over: Partial<AssistantConfig>) => ({ ...store.assistantConfig.getState().config, ...over });

  it.each<{ name: string; storage: Record<string, string>; over: Partial<AssistantConfig>; saves: boolean; source: string }>([
    { name: "aligns languages to the interface", storage: { mirtoai_locale: "id-ID" }, over: {}, saves: true, source: "Indonesian" },
    { name: "keeps customised languages", storage: { mirtoai_locale: "id-ID", parlune_language_custom: "true" }, over: {}, saves: false, source: "English" },
    { name: "keeps a plan's languages", storage: { mirtoai_locale: "id-ID" }, over: { interviewPlanId: "p" }, saves: false, source: "English" },
    { name: "saves nothing when already aligned", storage: { mirtoai_locale: "en-US" }, over: {}, saves: false, source: "English" },
  ])("$name", async ({ storage, over, saves, source }) => {
    await page(storage);
    const config = { ...stored({ sourceLanguage: "English", answerLanguage: "English" }), ...over };
    bridge.answer("assistant_get", () => config);
    await store.loadAssistantConfig();
    expect(saved().length > 0).toBe(saves);
    expect(store.assistantConfig.getState()).toMatchObject({ loaded: true, config: { sourceLanguage: source } });
    await store.loadAssistantConfig();
    expect(bridge.calls.filter((c) => c.command === "assistant_get")).toHaveLength(1);
  });

  it("keeps what the page knows of the session when the first configuration names a profile and plan", async () => {
    bridge.answer("assistant_get", () => stored({ profileId: "p", interviewPlanId: "plan" }));
    session.liveSession.setState({ state: "Listening", generationError: "kept" });
    await store.loadAssistantConfig();
    expect(session.liveSession.getState()).toMatchObject({ state: "Listening", generationError: "kept" });
  });

  it("fails with the installer sync and tries again on the next load", async () => {
    bridge.answer("installation_marker", () => Promise.reject("down"));
    await expect(store.loadAssistantConfig()).rejects.toBe("down");
    expect(store.assistantConfig.getState().loaded).toBe(false);
  });
});

describe("assistant-config event", () => {
  it("takes the payload and resets the session when the profile changes", async () => {
    store.assistantConfig.setState({ loaded: true });
    session.liveSession.setState({ generationError: "x" });
    const config = { ...store.assistantConfig.getState().config, profileId: "p2", mode: "teleprompter" as const };
    bridge.emit("assistant-config", config);
    expect(store.assistantConfig.getState()).toEqual({ config, loaded: true });
    expect(session.liveSession.getState().generationError).toBeNull();
    expect(prefs.uiPreferences.getState().teleprompterConfig.enabled).toBe(true);
  });
});
