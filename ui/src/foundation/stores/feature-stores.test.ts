import { beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import type { AppPreferences, CompanyProfile, InterviewPlan } from "../client/records";

let bridge: ScriptedBridge;
let stores: typeof import("./index");

async function page(label: "overlay" | "settings" = "settings") {
  bridge = scriptedBridge(label);
  await freshPage(bridge);
  stores = await import("./index");
}

beforeEach(() => page());

describe("interviews store", () => {
  it("drops the answer of a load that a later load overtook", async () => {
    const answers = [deferred<InterviewPlan[]>(), deferred<InterviewPlan[]>()];
    let n = 0;
    bridge.answer("interview_list", () => answers[n++].promise);
    bridge.answer("company_list", () => []);
    const older = stores.loadInterviews();
    const newer = stores.loadInterviews();
    answers[1].resolve([{ ...stores.newInterviewPlan(), id: "new" }]);
    await newer;
    answers[0].resolve([{ ...stores.newInterviewPlan(), id: "old" }]);
    await older;
    expect(stores.interviews.getState().plans.map((p) => p.id)).toEqual(["new"]);
  });

  it("refuses to use a finished plan", async () => {
    for (const status of ["completed", "cancelled"] as const) {
      await expect(stores.applyPlan({ ...stores.newInterviewPlan(), status })).rejects.toThrow(
        "Ubah status rencana sebelum menggunakannya kembali.",
      );
    }
    expect(bridge.calls).toEqual([]);
  });

  it("unlinks a removed company from plan drafts without saving them", async () => {
    bridge.answer("company_delete", () => null);
    bridge.answer("interview_list", () => []);
    bridge.answer("company_list", () => []);
    const company: CompanyProfile = { ...stores.newCompany(), id: "c1" };
    stores.editPlan({ ...stores.newInterviewPlan(), id: "p1", companyId: "c1" });
    stores.editPlan({ ...stores.newInterviewPlan(), id: "p2", companyId: "other" }, false);
    stores.editCompany(company);
    await stores.removeCompany("c1");
    const s = stores.interviews.getState();
    expect(s.planDrafts.p1).toMatchObject({ value: { companyId: null }, dirty: true });
    expect(s.planDrafts.p2.value.companyId).toBe("other");
    expect(s.companyDrafts.c1).toBeUndefined();
    expect(s.editingCompanyId).toBeNull();
    expect(bridge.calls.map((c) => c.command)).not.toContain("interview_save");
  });

  it("attaches an introduction script only to a plan of the same profile", () => {
    stores.editPlan({ ...stores.newInterviewPlan("prof-a"), id: "p1" }, false);
    stores.interviews.setState({ introductionTargetPlanId: "p1" });
    expect(() => stores.attachIntroductionScript("prof-b", "s1")).toThrow("rencana asal sudah berubah");
    stores.attachIntroductionScript("prof-a", "s1");
    expect(stores.interviews.getState().planDrafts.p1).toMatchObject({ value: { introductionScriptId: "s1" }, dirty: true });
    expect(stores.interviews.getState().introductionTargetPlanId).toBeNull();
  });
});

describe("saving a plan", () => {
  it("uses the plan for the session only on a preflight's way here", async () => {
    const { setPreparationIntent } = await import("./preparation-intent");
    bridge.answer("interview_save", () => null);
    bridge.answer("interview_list", () => [{ ...stores.newInterviewPlan("prof"), id: "p1" }]);
    bridge.answer("assistant_save", (args) => args.config);
    const intent = { id: "i1", target: "interviews", profileId: "prof", planId: "p1", createdAt: Date.now() } as const;
    for (const [field, used] of [["vacancy", true], ["analysis", false]] as const) {
      bridge.calls.length = 0;
      setPreparationIntent({ ...intent, field, returnToAnalysis: field === "analysis" });
      await stores.savePlan({ ...stores.newInterviewPlan("prof"), id: "p1" });
      expect(bridge.calls.some((c) => c.command === "assistant_save")).toBe(used);
    }
  });
});

describe("preferences store", () => {
  const prefs = (engine: AppPreferences["transcriptionEngine"]) => ({ transcriptionEngine: engine }) as AppPreferences;

  it("keeps the key list but not the preferences of a load that an event overtook", async () => {
    const answer = deferred<AppPreferences>();
    bridge.answer("preferences_get", () => answer.promise);
    bridge.answer("secret_status", () => [{ provider: "groq", hasKey: true }]);
    const load = stores.loadPreferences();
    bridge.emit("app-preferences", prefs("groq"));
    answer.resolve(prefs("openAi"));
    await load;
    expect(stores.preferences.getState()).toMatchObject({ preferences: { transcriptionEngine: "groq" }, keys: [{ provider: "groq" }] });
  });

  it("refuses a patch while busy and clears busy after a failure", async () => {
    const answer = deferred<AppPreferences>();
    bridge.answer("set_ai_engines", () => answer.promise);
    const first = stores.patchEngines("groq", "groq", "tiny");
    await stores.patchEngines("openAi", "openAi", "base");
    answer.reject({ code: "NoApiKey", messageId: "error.no_api_key" });
    await expect(first).rejects.toMatchObject({ code: "NoApiKey" });
    expect(bridge.calls.filter((c) => c.command === "set_ai_engines")).toHaveLength(1);
    expect(stores.preferences.getState().busy).toBe(false);
  });
});

describe("account store", () => {
  it("lets only the later of two actions reach the store", async () => {
    const slow = deferred();
    bridge.answer("account_status", () => slow.promise);
    bridge.answer("account_verify", () => ({ configured: true, signedIn: true, email: "a@b.c", verificationEmail: null, retryAfterSeconds: 0 }));
    const load = stores.loadAccount();
    await stores.verifyAccount();
    expect(stores.account.getState()).toMatchObject({ busy: false, notice: "Email terverifikasi.", status: { signedIn: true } });
    slow.resolve({ configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 });
    await load;
    expect(stores.account.getState()).toMatchObject({ busy: false, status: { signedIn: true } });
  });

  it("shows a sign-in that is gone as signed out, with the scrubbed error", async () => {
    stores.account.setState({ status: { configured: false, signedIn: true, email: "a@b.c", verificationEmail: null, retryAfterSeconds: 9 } });
    bridge.answer("account_status", () => Promise.reject({ code: "SignedOut", messageId: "error.account.SignedOut" }));
    await stores.loadAccount();
    expect(stores.account.getState()).toMatchObject({
      status: { configured: false, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 },
      error: "Sign in first.",
      busy: false,
    });
  });

  it.each([
    { label: "settings", payload: "overlay", reloads: true },
    { label: "overlay", payload: "overlay", reloads: false },
    { label: "overlay", payload: "*", reloads: true },
  ] as const)("account-changed from $payload in $label reloads: $reloads", async ({ label, payload, reloads }) => {
    await page(label);
    bridge.answer("account_status", () => ({ configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 }));
    bridge.emit("account-changed", payload);
    await settle();
    expect(bridge.calls.some((c) => c.command === "account_status")).toBe(reloads);
  });

  it.each([
    { confirmed: true, notice: "Anda sudah keluar." },
    { confirmed: false, notice: "Sesi di perangkat dihapus. Pencabutan sesi di server belum terkonfirmasi." },
  ])("logout confirmed by the server: $confirmed", async ({ confirmed, notice }) => {
    bridge.answer("account_logout", () => confirmed);
    await stores.logoutAccount();
    expect(stores.account.getState()).toMatchObject({ notice, status: { signedIn: false, configured: true } });
  });
});

describe("audio draft", () => {
  it("saves a choice made during a save right after it, and keeps the draft when saving fails", async () => {
    const stored = { micEnabled: false, micDevice: null, loopbackDevice: null, retentionDays: 30 } as AppPreferences;
    const firstSave = deferred();
    const saves: AppPreferences[] = [];
    bridge.answer("preferences_get", () => stored);
    bridge.answer("preferences_save", ({ preferences }) => {
      saves.push(preferences as AppPreferences);
      return saves.length === 1 ? firstSave.promise : preferences;
    });
    stores.keepAudioDraft({ micEnabled: true, micDevice: "Mic A", loopbackDevice: null });
    const flush = stores.flushAudioDraft();
    expect(stores.flushAudioDraft()).toBe(flush);
    await settle();
    stores.keepAudioDraft({ micEnabled: true, micDevice: "Mic B", loopbackDevice: null });
    firstSave.resolve(null);
    await flush;
    expect(saves.map((s) => s.micDevice)).toEqual(["Mic A", "Mic B"]);
    expect(saves[1].retentionDays).toBe(30);
    expect(stores.audioDraft.getState().draft).toBeNull();

    bridge.answer("preferences_save", () => Promise.reject({ code: "SessionActive", messageId: "error.session_active" }));
    stores.keepAudioDraft({ micEnabled: false, micDevice: "Mic C", loopbackDevice: null });
    await expect(stores.flushAudioDraft()).rejects.toMatchObject({ code: "SessionActive" });
    expect(stores.audioDraft.getState().draft?.micDevice).toBe("Mic C");
  });
});

describe("preparation intent", () => {
  const now = 10_000_000;
  const intent = (over: Record<string, unknown>) => ({ id: "i", target: "profile", profileId: null, planId: "p", field: "name", createdAt: now - 1000, ...over });

  it.each([
    { name: "a fresh intent", value: intent({}), valid: true },
    { name: "exactly two hours old", value: intent({ createdAt: now - 7_200_000 }), valid: true },
    { name: "older than two hours", value: intent({ createdAt: now - 7_200_001 }), valid: false },
    { name: "dated in the future", value: intent({ createdAt: now + 1 }), valid: false },
    { name: "an unknown target", value: intent({ target: "history" }), valid: false },
    { name: "an unknown field", value: intent({ field: "email" }), valid: false },
    { name: "a numeric plan id", value: intent({ planId: 4 }), valid: false },
    { name: "a text date", value: intent({ createdAt: String(now) }), valid: false },
    { name: "the way back to the analysis", value: intent({ returnToAnalysis: true }), valid: true },
    { name: "a way back that is not a flag", value: intent({ returnToAnalysis: "yes" }), valid: false },
  ])("$name", ({ value, valid }) => {
    expect(stores.parsePreparationIntent(value, now)).toEqual(valid ? value : null);
  });

  it.each([
    { missing: ["profile"], planId: "p", target: "profile", field: "name" },
    { missing: ["experience"], planId: "p", target: "profile", field: "resumeDigest" },
    { missing: [], planId: null, target: "profile", field: "jobTitle" },
    { missing: ["plan"], planId: "p", target: "interviews", field: "plan" },
    { missing: ["position", "vacancy"], planId: "p", target: "interviews", field: "position" },
    { missing: ["vacancy"], planId: "p", target: "interviews", field: "vacancy" },
  ])("missing $missing with plan $planId points at $target / $field", async ({ missing, planId, target, field }) => {
    const { assistantConfig } = await import("./assistant-config");
    const config = { ...assistantConfig.getState().config, interviewPlanId: planId, profileId: "me" };
    expect(stores.buildPreparationIntent(config, missing)).toMatchObject({ target, field, planId, profileId: "me" });
  });
});
