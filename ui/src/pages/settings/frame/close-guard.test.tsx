import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../../test/scripted-bridge";

let bridge: ScriptedBridge;
let guard: typeof import("./close-guard");
let tracker: typeof import("../../../foundation/client/save-tracker");
let stores: typeof import("../../../foundation/stores");
let stop: () => void;

const sent = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => Object.values(c.args)[0]);

beforeEach(async () => {
  bridge = scriptedBridge("settings");
  bridge.answer("resolve_close_request", () => null);
  bridge.answer("set_unsaved_changes", () => null);
  await freshPage(bridge, { mirtoai_locale: "en-US" });
  guard = await import("./close-guard");
  tracker = await import("../../../foundation/client/save-tracker");
  stores = await import("../../../foundation/stores");
  (await import("../../dictionary")).installPageTexts();
});

afterEach(() => {
  stop?.();
  cleanup();
  vi.useRealTimers();
});

const audioChoice = (loopbackDevice: string) => stores.keepAudioDraft({ micEnabled: true, micDevice: null, loopbackDevice });

describe("telling the core", () => {
  it("ends an earlier review with leave false before the first sync, then sends only changes", async () => {
    stop = guard.startCloseGuard();
    await settle();
    expect(bridge.calls.map((c) => [c.command, Object.values(c.args)[0]])).toEqual([
      ["resolve_close_request", false],
      ["set_unsaved_changes", false],
    ]);
    audioChoice("a");
    audioChoice("b");
    await settle();
    expect(sent("set_unsaved_changes")).toEqual([false, true]);
  });

  it("sends again on the next change after a failed send", async () => {
    let fail = true;
    bridge.answer("set_unsaved_changes", () => (fail ? Promise.reject(new Error("busy")) : null));
    stop = guard.startCloseGuard();
    await settle();
    fail = false;
    audioChoice("a");
    await settle();
    audioChoice("b");
    await settle();
    expect(sent("set_unsaved_changes")).toEqual([false, true]);
  });

  it("does nothing after it was ended before its listener registered", async () => {
    stop = guard.startCloseGuard();
    stop();
    await settle();
    expect(bridge.calls).toEqual([]);
  });
});

describe("answering a review", () => {
  const review = async () => {
    bridge.emit("review-close", null);
    await settle();
  };
  const answers = () => sent("resolve_close_request").slice(1);

  it.each([
    { name: "nothing unsaved", prepare: () => {}, leave: true, asks: false },
    { name: "an open draft", prepare: () => audioChoice("x"), leave: null, asks: true },
    {
      name: "a dirty script draft",
      prepare: async () => {
        const scripts = await import("../../../features/teleprompter/script-store");
        scripts.editScript("p", { script: scripts.newScript("p"), dirty: true, saved: false });
      },
      leave: null,
      asks: true,
    },
    {
      name: "a script draft opened but not changed",
      prepare: async () => {
        const scripts = await import("../../../features/teleprompter/script-store");
        scripts.editScript("p", { script: scripts.newScript("p"), dirty: false, saved: true });
      },
      leave: true,
      asks: false,
    },
    {
      name: "an earlier failed save",
      prepare: async () => {
        bridge.answer("preferences_save", () => Promise.reject({ code: "Database", messageId: "error.database" }));
        audioChoice("x");
        await stores.flushAudioDraft().catch(() => {});
        stores.clearAudioDraft();
      },
      leave: null,
      asks: true,
    },
  ])("$name", async ({ prepare, leave, asks }) => {
    bridge.answer("preferences_get", () => ({}));
    stop = guard.startCloseGuard();
    await settle();
    await prepare();
    await review();
    expect(tracker.saveTracker.getState().exitDecision !== null).toBe(asks);
    if (leave !== null) expect(answers()).toEqual([leave]);
    else {
      tracker.saveTracker.getState().exitDecision?.(false);
      await settle();
      expect(answers()).toEqual([false]);
    }
  });

  it("waits for a save in flight; when it succeeds the answer is leave without a question", async () => {
    const save = deferred();
    bridge.answer("preferences_save", () => save.promise);
    bridge.answer("preferences_get", () => ({}));
    stop = guard.startCloseGuard();
    await settle();
    audioChoice("x");
    const flushing = stores.flushAudioDraft();
    await review();
    expect(answers()).toEqual([]);
    save.resolve(null);
    await flushing;
    await settle();
    expect(answers()).toEqual([true]);
    expect(tracker.saveTracker.getState().exitDecision).toBeNull();
  });

  it("ignores a second review while one is being answered", async () => {
    stop = guard.startCloseGuard();
    await settle();
    audioChoice("x");
    await review();
    await review();
    tracker.saveTracker.getState().exitDecision?.(true);
    await settle();
    expect(answers()).toEqual([true]);
  });

  it("answers leave false when the answer itself fails", async () => {
    let calls = 0;
    bridge.answer("resolve_close_request", () => (++calls === 2 ? Promise.reject(new Error("gone")) : null));
    stop = guard.startCloseGuard();
    await settle();
    await review();
    expect(answers()).toEqual([true, false]);
  });
});

describe("the dialog and the save indicator", () => {
  it("opens with the focus on Go back; Escape answers stay", async () => {
    const { CloseGuard } = await import("./CloseGuard");
    render(<CloseGuard />);
    await settle();
    audioChoice("x");
    await act(async () => {
      bridge.emit("review-close", null);
      await settle();
    });
    expect(screen.getByRole("dialog", { name: "You have unsaved changes" })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Go back" }));
    await act(async () => {
      fireEvent.keyDown(document.activeElement!, { key: "Escape" });
      await settle();
    });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(sent("resolve_close_request")).toEqual([false, false]);
  });

  it("shows an unsaved script draft", async () => {
    const { SaveIndicator } = await import("./SaveIndicator");
    const scripts = await import("../../../features/teleprompter/script-store");
    render(<SaveIndicator />);
    expect(screen.getByRole("status").textContent).toBe("");
    act(() => scripts.editScript("p", { script: scripts.newScript("p"), dirty: true, saved: false }));
    expect(screen.getByRole("status").textContent).toBe("Unsaved draft");
  });

  it("shows Saved for five seconds after each save", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    const { SaveIndicator } = await import("./SaveIndicator");
    render(<SaveIndicator />);
    const saved = () => act(() => tracker.saveTracker.setState({ savedAt: Date.now() }));
    saved();
    expect(screen.getByRole("status").textContent).toBe("Saved");
    act(() => void vi.advanceTimersByTime(4_000));
    saved();
    act(() => void vi.advanceTimersByTime(4_000));
    expect(screen.getByRole("status").textContent).toBe("Saved");
    act(() => void vi.advanceTimersByTime(1_001));
    expect(screen.getByRole("status").textContent).toBe("");
  });
});
