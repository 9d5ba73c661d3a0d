import { beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import { freshPage } from "../../test/fresh-page";

let bridge: ScriptedBridge;
let client: typeof import("./invoke");
let tracker: typeof import("./save-tracker");

beforeEach(async () => {
  bridge = scriptedBridge();
  await freshPage(bridge);
  client = await import("./invoke");
  tracker = await import("./save-tracker");
});

describe("save tracker races", () => {
  it.each([
    { name: "earlier call fails after the later one succeeded", first: "fail", second: "ok", failed: [], savedBySecond: true },
    { name: "earlier call succeeds after the later one failed", first: "ok", second: "fail", failed: ["assistant_save"], savedBySecond: false },
  ])("$name", async ({ first, second, failed, savedBySecond }) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const answers = [deferred(), deferred()];
    let n = 0;
    bridge.answer("assistant_save", () => answers[n++].promise);
    const one = client.invoke("assistant_save", { config: {} }).catch(() => "rejected");
    const two = client.invoke("assistant_save", { config: {} }).catch(() => "rejected");
    await settle();
    expect(tracker.saveTracker.getState().pending).toBe(2);

    vi.setSystemTime(1000);
    if (second === "ok") answers[1].resolve("two");
    else answers[1].reject({ code: "X", messageId: "error.x" });
    await two;
    vi.setSystemTime(2000);
    if (first === "ok") answers[0].resolve("one");
    else answers[0].reject({ code: "X", messageId: "error.x" });
    await one;

    const state = tracker.saveTracker.getState();
    expect(state.failed).toEqual(failed);
    expect(state.savedAt).toBe(savedBySecond ? 1000 : 0);
    expect(state.pending).toBe(0);
    vi.useRealTimers();
  });

  it("keeps a failed command until a later call of it succeeds", async () => {
    let fail = true;
    bridge.answer("profile_save", () => (fail ? Promise.reject({ code: "Validation", messageId: "error.validation" }) : {}));
    await expect(client.invoke("profile_save", {})).rejects.toEqual({ code: "Validation", messageId: "error.validation" });
    expect(tracker.saveTracker.getState().failed).toEqual(["profile_save"]);
    fail = false;
    await client.invoke("profile_save", {});
    expect(tracker.saveTracker.getState().failed).toEqual([]);
    expect(tracker.saveTracker.getState().savedAt).toBeGreaterThan(0);
  });

  it("ignores untracked commands and counts a throw while starting as a failure", async () => {
    bridge.answer("preset_save", () => Promise.reject("boom"));
    bridge.answer("company_save", () => {
      throw new Error("cannot start");
    });
    await expect(client.invoke("preset_save", {})).rejects.toBe("boom");
    expect(tracker.saveTracker.getState()).toMatchObject({ pending: 0, failed: [], savedAt: 0 });
    await expect(client.invoke("company_save", {})).rejects.toThrow("cannot start");
    expect(tracker.saveTracker.getState()).toMatchObject({ pending: 0, failed: ["company_save"] });
  });
});

describe("outside the desktop", () => {
  it("rejects every command without sending it and leaves pending at 0", async () => {
    await freshPage(null);
    const outside = await import("./invoke");
    const commands = await import("./commands");
    const state = await import("./save-tracker");
    for (const call of [() => outside.invoke("assistant_save", {}), () => commands.startSession("p"), () => commands.secretStatus()]) {
      await expect(call()).rejects.toThrow("Open Parlune Desktop to connect to local settings and devices.");
    }
    expect(state.saveTracker.getState().pending).toBe(0);
  });
});

describe("wait for saves and the exit decision", () => {
  it("resolves at once with nothing in flight, rejects with a failing save, and ignores later saves", async () => {
    await expect(tracker.waitForSaves()).resolves.toBeUndefined();

    const failing = deferred();
    const later = deferred();
    bridge.answer("interview_save", () => failing.promise);
    bridge.answer("company_save", () => later.promise);
    client.invoke("interview_save", {}).catch(() => {});
    const waited = tracker.waitForSaves();
    client.invoke("company_save", {}).catch(() => {});
    failing.reject({ code: "Validation", messageId: "error.validation" });
    await expect(waited).rejects.toEqual({ code: "Validation", messageId: "error.validation" });
    later.resolve(null);
  });

  it("answers a second request false at once and keeps the first one open", async () => {
    const first = tracker.requestExitDecision();
    await expect(tracker.requestExitDecision()).resolves.toBe(false);
    const decide = tracker.saveTracker.getState().exitDecision;
    expect(decide).not.toBeNull();
    decide?.(true);
    await expect(first).resolves.toBe(true);
    expect(tracker.saveTracker.getState().exitDecision).toBeNull();
  });
});
