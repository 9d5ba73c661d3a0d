import { beforeEach, describe, expect, it } from "vitest";
import type { AppPreferences, AssistantConfig, InterviewPlan, Profile } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import { loopbackAvailable, preparationIssues, sessionReadiness, type ReadinessInputs } from "./readiness";

const config = (patch: Partial<AssistantConfig> = {}): AssistantConfig => ({
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [], ...patch,
});
const prefs = (patch: Partial<AppPreferences> = {}): AppPreferences => ({
  onboardingCompleted: true, onboardingStep: 4, consentAccepted: false, saveTranscripts: true, retentionDays: 30, micEnabled: false,
  transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, micDevice: null, ...patch,
});
const openAiKey = [{ provider: "openAi" as const, hasKey: true }];

describe("readiness", () => {
  const inputs = (patch: Partial<ReadinessInputs>): ReadinessInputs => ({
    config: config(), preferences: prefs(), keys: openAiKey, models: [], loopbackAvailable: true, account: null, ...patch,
  });
  it.each([
    { name: "no preferences yet", patch: { preferences: null }, reason: "Memeriksa pengaturan", target: null },
    { name: "managed, signed out", patch: { config: config({ accessMode: "managedPreview" }) }, reason: "Masuk ke akun Parlune", target: "account" },
    { name: "transcription without answers", patch: { preferences: prefs({ answerProvider: "groq" }) }, reason: "Hubungkan mesin jawaban AI", target: "providers" },
    { name: "no loopback device", patch: { loopbackAvailable: false }, reason: "Pilih perangkat audio", target: "audio" },
    { name: "ready", patch: {}, reason: null, target: null },
    {
      name: "local model on an unsupported CPU",
      patch: { preferences: prefs({ transcriptionEngine: "localWhisper" }), models: [{ model: "base", installed: true, cpuSupported: false }] },
      reason: "CPU tidak mendukung model lokal", target: "audio",
    },
    {
      name: "local model not downloaded",
      patch: { preferences: prefs({ transcriptionEngine: "localWhisper" }), models: [{ model: "base", installed: false, cpuSupported: true }] },
      reason: "Unduh model lokal yang dipilih", target: "audio",
    },
    { name: "no transcription key", patch: { keys: [] }, reason: "Hubungkan mesin transkripsi", target: "providers" },
  ])("$name", ({ patch, reason, target }) => {
    expect(sessionReadiness(inputs(patch as Partial<ReadinessInputs>))).toMatchObject({ ready: reason === null, reason, target });
  });

  it("lets the teleprompter start whatever is set, and a meeting start without an answer engine", () => {
    expect(sessionReadiness(inputs({ config: config({ mode: "teleprompter" }), keys: [], preferences: null })).ready).toBe(true);
    const meeting = sessionReadiness(inputs({ config: config({ mode: "meeting" }), preferences: prefs({ answerProvider: "groq" }) }));
    expect(meeting).toMatchObject({ ready: true, hasAnswer: false });
  });

  it("needs a stored loopback device to be listed, even when others are", () => {
    expect(loopbackAvailable(prefs({ loopbackDevice: "Gone" }), ["Speakers"])).toBe(false);
    expect(loopbackAvailable(prefs(), ["Speakers"])).toBe(true);
    expect(loopbackAvailable(prefs(), [])).toBe(false);
    expect(loopbackAvailable(null, ["Speakers"])).toBe(false);
  });
});

describe("preparation issues", () => {
  const profile = { id: "p1", jobTitle: "", resumeDigest: "", resumeContent: "", notes: "", jobDescription: "" } as Profile;
  const plan = { id: "plan1", profileId: "p1", position: "", vacancy: "" } as InterviewPlan;
  it.each([
    { name: "no profile and no plan", patch: {}, profiles: [], plans: [], issues: ["profile"] },
    { name: "an empty profile", patch: { profileId: "p1" }, profiles: [profile], plans: [], issues: ["experience", "position"] },
    { name: "a plan of another profile", patch: { profileId: "p1", interviewPlanId: "plan1" }, profiles: [{ ...profile, notes: "x" }], plans: [{ ...plan, profileId: "p2" }], issues: ["plan"] },
    { name: "a plan without position or vacancy", patch: { profileId: "p1", interviewPlanId: "plan1" }, profiles: [{ ...profile, notes: "x" }], plans: [plan], issues: ["position", "vacancy"] },
    { name: "a meeting", patch: { mode: "meeting" as const }, profiles: [], plans: [], issues: [] },
  ])("$name", ({ patch, profiles, plans, issues }) => {
    expect(preparationIssues(config(patch), profiles, plans)).toEqual(issues);
  });
});

describe("starting", () => {
  let bridge: ScriptedBridge;
  let preflight: typeof import("./preflight");
  let session: typeof import("../../foundation/stores/live-session");
  let assistant: typeof import("../../foundation/stores/assistant-config");
  let stored: AssistantConfig;

  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    stored = config({ profileId: "p1" });
    const profile = { id: "p1", name: "A", jobTitle: "Dev", resumeDigest: "x", resumeContent: "", notes: "", jobDescription: "" };
    bridge.answer("installation_locale", () => "en-US");
    bridge.answer("installation_marker", () => "1");
    bridge.answer("assistant_get", () => stored);
    bridge.answer("assistant_save", ({ config }) => (stored = config as AssistantConfig));
    bridge.answer("profile_list", () => [profile]);
    bridge.answer("preferences_get", () => prefs({ consentAccepted: false }));
    bridge.answer("secret_status", () => openAiKey);
    bridge.answer("list_audio_devices", () => ["Speakers"]);
    bridge.answer("local_models_status", () => []);
    bridge.answer("start_session", () => null);
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    (await import("../../pages/dictionary")).installPageTexts();
    preflight = await import("./preflight");
    session = await import("../../foundation/stores/live-session");
    assistant = await import("../../foundation/stores/assistant-config");
    await assistant.loadAssistantConfig();
  });

  const starts = () => bridge.calls.filter((c) => c.command === "start_session");

  it("joins two quick starts into one, sending the consent as stored", async () => {
    const [a, b] = [preflight.startLiveSession(), preflight.startLiveSession()];
    expect(await a).toBe(true);
    expect(await b).toBe(true);
    expect(starts()).toEqual([{ command: "start_session", args: { profileId: "p1", consentAccepted: false } }]);
  });

  it("does not start while a session runs or finalizes", async () => {
    for (const state of [{ state: "Listening" as const }, { metrics: { finalizing: true } }]) {
      session.resetSession();
      session.liveSession.setState(state);
      expect(await preflight.startLiveSession()).toBe(false);
    }
    expect(starts()).toEqual([]);
  });

  it("fails with the change message when the configuration changed while the dialog was open", async () => {
    stored = config({ profileId: null });
    await assistant.saveAssistantConfig({ profileId: null });
    const started = preflight.startLiveSession();
    await settle();
    await settle();
    expect(preflight.preflightDialog.getState().issues).toEqual(["profile"]);
    await assistant.saveAssistantConfig({ answerLength: "concise" });
    preflight.preflightDialog.getState().resolve?.("continue");
    await expect(started).rejects.toThrow("Your preparation changed. Check your selections and start again.");
    expect(starts()).toEqual([]);
  });

  it.each([
    { issue: "profile", answer: "continue", profileId: null, planId: null },
    { issue: "plan", answer: "continue", profileId: "p1", planId: null },
  ])("continuing past a missing $issue clears what it must", async ({ issue, profileId, planId }) => {
    if (issue === "profile") await assistant.saveAssistantConfig({ profileId: null, interviewPlanId: null });
    else {
      bridge.answer("interview_list", () => []);
      await assistant.saveAssistantConfig({ interviewPlanId: "gone" });
    }
    const started = preflight.startLiveSession();
    const gate = deferred();
    const stop = preflight.preflightDialog.subscribe((s) => s.resolve && gate.resolve(null));
    await gate.promise;
    stop();
    preflight.preflightDialog.getState().resolve?.("continue");
    expect(await started).toBe(true);
    expect(assistant.assistantConfig.getState().config).toMatchObject({ profileId, interviewPlanId: planId });
    expect(starts()[0].args.profileId).toBe(profileId ?? "");
  });

  it("fails with the translated reason when the set-up is not ready", async () => {
    bridge.answer("list_audio_devices", () => []);
    await expect(preflight.startLiveSession()).rejects.toThrow("Select an audio device");
  });
});
