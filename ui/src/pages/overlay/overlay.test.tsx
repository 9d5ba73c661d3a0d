import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AssistantConfig } from "../../foundation/client/records";
import type { LiveSessionState } from "../../foundation/stores/live-session";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

// jsdom lays nothing out; the panels' placement only needs the observer to exist.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const config = (patch: Partial<AssistantConfig> = {}): AssistantConfig => ({
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [], ...patch,
});

let live: typeof import("../../foundation/stores/live-session");
const session = (patch: Partial<LiveSessionState> & { metrics?: Record<string, unknown> | null }): LiveSessionState =>
  ({ ...live.liveSession.getInitialState(), state: "Listening", ...patch }) as LiveSessionState;

beforeEach(async () => {
  await freshPage(scriptedBridge("overlay"));
  live = await import("../../foundation/stores/live-session");
});

describe("status line and toolbar rules", () => {
  it.each([
    ["finalizing with queued audio", { metrics: { finalizing: true, queuedAudioMs: 1200 } }, {}, "Menyelesaikan | antrean 2 dtk"],
    ["finalizing, empty queue", { state: "Stopped", metrics: { finalizing: true } }, {}, "Menyelesaikan …"],
    ["paused for the queue", { metrics: { paused: true, backpressurePaused: true, queuedAudioMs: 16_001 } }, {}, "Audio dijeda | antrean 17 dtk"],
    ["paused for the queue, drained while transcribing", { metrics: { paused: true, backpressurePaused: true, transcribing: true } }, {}, "Audio dijeda | menyelesaikan transkrip"],
    ["paused for the queue, drained", { metrics: { paused: true, backpressurePaused: true } }, {}, "Antrean selesai | lanjutkan audio"],
    ["paused", { metrics: { paused: true } }, {}, "Dijeda"],
    ["arming", { state: "Arming" }, {}, "Menyiapkan mesin…"],
    ["transcribing", { metrics: { transcribing: true, queuedAudioMs: 0 } }, {}, "Transkripsi …"],
    ["after an empty transcript", { metrics: { lastTranscriptEmpty: true } }, {}, "Tanpa teks | periksa bahasa sumber"],
    ["collecting speech", { speechBufferedMs: 2999 }, {}, "Ucapan | 2 dtk"],
    ["at the answer limit", { metrics: { generationJobs: 10 } }, { generationLimit: 10 }, "Batas AI tercapai | transkripsi aktif"],
    ["manual answers", {}, { answerMode: "manual" as const }, "Manual | tekan Jawab / Ringkas"],
    ["otherwise running", { metrics: { sttCompleted: 4 } }, {}, "4 segmen"],
    ["stopped after a session", { state: "Stopped", transcriptLog: [{ source: "interviewer", text: "q" }] }, {}, "Sesi selesai"],
    ["stopped", { state: "Stopped" }, {}, "Siap"],
  ])("%s", async (_, state, patch, text) => {
    const { statusText } = await import("./status");
    const { showPieces } = await import("./pieces");
    expect(showPieces(statusText(session(state as Partial<LiveSessionState>), config(patch)), (t) => t)).toBe(text);
  });

  it("keeps resume disabled above 16,000 queued ms and while the queue is not ready", async () => {
    const { pauseDisabled } = await import("./status");
    const held = (queuedAudioMs: number, backpressureReady = true) =>
      pauseDisabled(session({ metrics: { paused: true, backpressurePaused: true, backpressureReady, queuedAudioMs } }));
    expect(held(16_000)).toBe(false);
    expect(held(16_001)).toBe(true);
    expect(held(100, false)).toBe(true);
    expect(pauseDisabled(session({ metrics: { paused: true, backpressurePaused: false, queuedAudioMs: 99_000 } }))).toBe(false);
  });

  it("disables Answer at the limit unless an answer is being generated", async () => {
    const { answerButtonDisabled, answerButtonLabel } = await import("./status");
    const log = [{ source: "interviewer" as const, text: "q", turnSeq: 1 }];
    const atLimit = config({ generationLimit: 10 });
    expect(answerButtonDisabled(session({ transcriptLog: log, metrics: { generationJobs: 10 } }), atLimit)).toBe(true);
    expect(answerButtonDisabled(session({ transcriptLog: log, metrics: { generationJobs: 9 } }), atLimit)).toBe(false);
    const generating = session({ state: "Generating", transcriptLog: log, metrics: { generationJobs: 10 } });
    expect(answerButtonDisabled(generating, atLimit)).toBe(false);
    expect(answerButtonLabel(generating, "interview")).toBe("Batal AI");
    expect(answerButtonDisabled(session({ transcriptLog: [] }), config())).toBe(true);
  });

  it("reads the pipeline as heard from a level of 0.003 on", async () => {
    const { barHeights, pipelineLabel } = await import("./pipeline");
    expect(pipelineLabel(session({ loopbackRms: 0.0029 })).label).toBe("Menunggu suara");
    expect(pipelineLabel(session({ loopbackRms: 0.003 })).label).toBe("Audio tertangkap");
    expect(barHeights(0.0029)).toEqual([3, 3, 3, 3]);
    expect(barHeights(1)).toEqual([16, 16, 16, 16]);
    expect(barHeights(0.01)[1]).toBeCloseTo(6.8);
  });
});

describe("placement", () => {
  const monitor = { name: "DP-1", scaleFactor: 2, position: { x: 3840, y: 0 }, size: { width: 3840, height: 2160 } };
  const prefs = { isOverlayDocked: false, isCompactTicker: false, overlayWidth: 680, overlayHeight: 360 };

  it("centres the stored width at the top, and pulls a remembered place back inside", async () => {
    const { logicalArea, placeOn } = await import("./placement");
    const area = logicalArea(monitor);
    expect(placeOn(area, { width: 680, height: 360 }, null)).toEqual({ x: 1920 + 620, y: 0 });
    expect(placeOn(area, { width: 680, height: 360 }, { x: 3800, y: -50 })).toEqual({ x: 1920 + 1920 - 680, y: 0 });
    expect(placeOn(area, { width: 680, height: 360 }, { x: 0, y: 5000 })).toEqual({ x: 1920, y: 1080 - 360 });
  });

  it("remembers a place per monitor and reads an unreadable one as absent", async () => {
    const { readPosition, rememberPosition } = await import("./placement");
    rememberPosition("DP-1", { x: 10, y: 20 });
    rememberPosition("primary", { x: 30, y: 40 });
    expect(readPosition("DP-1")).toEqual({ x: 10, y: 20 });
    expect(readPosition("primary")).toEqual({ x: 30, y: 40 });
    localStorage.setItem("mirtoai:window-pos:HDMI", '{"x":"1","y":2}');
    localStorage.setItem("mirtoai:window-pos:bad", "{x");
    expect(readPosition("HDMI")).toBeNull();
    expect(readPosition("bad")).toBeNull();
  });

  it.each([
    ["a user's resize", { width: 1800, height: 1000 }, prefs, false, { width: 900, height: 500 }],
    ["470 wide", { width: 940, height: 1000 }, prefs, false, null],
    ["a change of 1 pixel", { width: 1362, height: 720 }, prefs, false, null],
    ["in compact mode", { width: 1800, height: 240 }, { ...prefs, isCompactTicker: true }, false, null],
    ["while docked", { width: 1800, height: 1000 }, { ...prefs, isOverlayDocked: true }, false, null],
    ["while the page sets the size", { width: 1800, height: 1000 }, prefs, true, null],
  ])("stores %s only when it counts", async (_, size, state, setting, stored) => {
    const { storableResize } = await import("./placement");
    expect(storableResize(size, 2, state, setting)).toEqual(stored);
  });

  it("asks for 120 high in compact mode and nothing while docked", async () => {
    const { wantedSize } = await import("./placement");
    expect(wantedSize({ ...prefs, isCompactTicker: true })).toEqual({ width: 680, height: 120 });
    expect(wantedSize({ ...prefs, isOverlayDocked: true })).toBeNull();
  });
});

describe("the overlay frame", () => {
  let bridge: ScriptedBridge;
  const answers: Record<string, unknown> = {
    assistant_get: config(), account_status: { configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 },
    get_session_metrics: {}, get_window_mode: { stealth: false, clickThrough: false, hidden: false, bgOpacity: 0.88 },
    hotkeys_get: { bindings: [{ action: "forceAnswer", combo: "Ctrl+Alt+Space" }], conflicts: [] },
    set_window_mode: { stealth: false, clickThrough: false, hidden: false, bgOpacity: 0.88 },
    set_overlay_docked: { docked: true, leftEdge: false }, app_exit: null, installation_locale: "en-US", installation_marker: "1", interview_list: [], preferences_get: null, secret_status: [],
  };

  async function mountOverlay(storage: Record<string, string> = {}) {
    bridge = scriptedBridge("overlay");
    for (const [command, answer] of Object.entries(answers)) bridge.answer(command, () => answer);
    await freshPage(bridge, storage);
    live = await import("../../foundation/stores/live-session");
    const { OverlayFrame } = await import("./Frame");
    const { loadAssistantConfig } = await import("../../foundation/stores/assistant-config");
    await loadAssistantConfig();
    const view = render(<OverlayFrame />);
    await act(settle);
    return view;
  }

  it("docks on close while a session runs and quits otherwise", async () => {
    await mountOverlay();
    act(() => live.liveSession.setState({ state: "Listening" }));
    fireEvent.click(screen.getByRole("button", { name: "Sembunyikan overlay (sesi tetap berjalan)" }));
    await act(settle);
    expect(bridge.calls.map((c) => c.command)).toContain("set_overlay_docked");
    expect(bridge.calls.map((c) => c.command)).not.toContain("app_exit");
    const { uiPreferences, setOverlayDock } = await import("../../foundation/stores/ui-preferences");
    expect(uiPreferences.getState().isOverlayDocked).toBe(true);
    act(() => {
      setOverlayDock(false, false);
      live.liveSession.setState({ state: "Stopped" });
    });
    fireEvent.click(screen.getByRole("button", { name: "Tutup Parlune" }));
    await act(settle);
    expect(bridge.calls.map((c) => c.command)).toContain("app_exit");
  });

  it("conceals on Escape only when nothing else should take the key", async () => {
    await mountOverlay();
    const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
    const concealed = () => uiPreferences.getState().panicMode;
    fireEvent.keyDown(window, { key: "Escape", repeat: true });
    expect(concealed()).toBe(false);
    const taken = new KeyboardEvent("keydown", { key: "Escape", cancelable: true });
    taken.preventDefault();
    act(() => void window.dispatchEvent(taken));
    expect(concealed()).toBe(false);
    act(() => live.liveSession.setState({ state: "Listening", interviewerQuestion: "q", metrics: { generationEnabled: true } }));
    fireEvent.click(screen.getByRole("button", { name: "Arahkan" }));
    const field = screen.getByRole("textbox", { name: "Arahan jawaban berikutnya" });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(concealed()).toBe(false);
    act(() => field.blur());
    fireEvent.click(screen.getByRole("button", { name: "Pengaturan cepat overlay" }));
    expect(screen.getByRole("dialog", { name: "Pengaturan cepat overlay" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Pengaturan cepat overlay" })).toBeNull();
    expect(concealed()).toBe(false);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(concealed()).toBe(true);
    expect(screen.getByText("Teks disembunyikan")).toBeTruthy();
  });

  it("opens the quick settings out of compact mode at a usable height, and sets 60 % transparency as 0.4", async () => {
    await mountOverlay({ mirtoai_ui_preferences: '{"overlayWidth":680,"overlayHeight":300}' });
    const prefs = await import("../../foundation/stores/ui-preferences");
    act(() => prefs.setIsCompactTicker(true));
    fireEvent.click(screen.getByRole("button", { name: "Pengaturan cepat overlay" }));
    expect(prefs.uiPreferences.getState()).toMatchObject({ isCompactTicker: false, overlayHeight: 360 });
    fireEvent.change(screen.getByRole("slider", { name: /Transparansi/ }), { target: { value: "60" } });
    await act(settle);
    expect(prefs.uiPreferences.getState().bgOpacity).toBeCloseTo(0.4);
    expect(bridge.calls.filter((c) => c.command === "set_window_mode").at(-1)?.args).toEqual({ bgOpacity: 0.4 });
    fireEvent.click(screen.getByRole("switch", { name: "Klik tembus" }));
    await act(settle);
    expect(bridge.calls.filter((c) => c.command === "set_window_mode").at(-1)?.args).toEqual({ clickThrough: true });
  });

  it.each([
    { captureProtection: true, enabled: true, hint: "Draws a private cursor" },
    { captureProtection: false, enabled: false, hint: "Not available on this desktop" },
  ])("offers the private cursor as capture protection allows ($captureProtection)", async ({ captureProtection, enabled, hint }) => {
    bridge = scriptedBridge("overlay");
    bridge.platform = { words: "linux", captureProtection };
    for (const [command, answer] of Object.entries(answers)) bridge.answer(command, () => answer);
    await freshPage(bridge);
    live = await import("../../foundation/stores/live-session");
    (await import("../../foundation/stores/ui-preferences")).setPrivateCursor(true);
    const { OverlayFrame } = await import("./Frame");
    render(<OverlayFrame />);
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "Pengaturan cepat overlay" }));
    const cursor = screen.getByRole("switch", { name: "Kursor privat di overlay" }) as HTMLInputElement;
    expect(cursor.disabled).toBe(!enabled);
    expect(cursor.checked).toBe(enabled);
    expect(cursor.closest(".setting-row")?.textContent).toContain(hint);
  });

  it("shows a streamed answer as text, with its heading and revisions", async () => {
    await mountOverlay();
    live.setFrameClock({ request: (run) => (run(), 0), cancel: () => {} });
    act(() => {
      live.dispatchCopilotEvent({ type: "sessionState", payload: { state: "listening" } });
      live.dispatchCopilotEvent({ type: "transcriptFinal", payload: { segmentId: "s", turnSeq: 2, source: "interviewer", text: "Why us?" } });
      live.dispatchCopilotEvent({ type: "generationStarted", payload: { requestId: "r", turnSeq: 2, mode: "interview", provider: "p", model: "m" } });
      live.dispatchCopilotEvent({ type: "tokenDelta", payload: { requestId: "r", seq: 1, delta: "<script>Because <b>you</b> ship.</script>" } });
      live.dispatchCopilotEvent({ type: "generationCompleted", payload: { requestId: "r", ttftMs: 1, totalMs: 2 } });
    });
    expect(screen.getByText("JAWABAN AI")).toBeTruthy();
    expect(screen.getByText("Because <b>you</b> ship.")).toBeTruthy();
    expect(document.querySelector(".answer-text b")).toBeNull();
    expect(screen.getByText("Why us?")).toBeTruthy();
    bridge.answer("steer_answer", () => null);
    fireEvent.click(screen.getByRole("button", { name: "Lebih singkat" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "steer_answer")?.args).toEqual({
      direction: "Revise the previous AI suggestion into a shorter answer. Keep the main point and verified facts.",
      expectedTurn: 2,
    });
  });

  it("shows an incomplete Screen Solve result's error after the answer, leaving the results browsable", async () => {
    await mountOverlay();
    live.setFrameClock({ request: (run) => (run(), 0), cancel: () => {} });
    const solve = (id: string, text: string) => {
      live.dispatchCopilotEvent({ type: "generationStarted", payload: { requestId: id, turnSeq: 0, mode: "vision", provider: "p", model: "m" } });
      live.dispatchCopilotEvent({ type: "tokenDelta", payload: { requestId: id, seq: 1, delta: text } });
      live.dispatchCopilotEvent({ type: "generationCompleted", payload: { requestId: id, ttftMs: 1, totalMs: 2 } });
    };
    act(() => {
      live.dispatchCopilotEvent({ type: "sessionState", payload: { state: "listening" } });
      for (let n = 1; n <= 10; n++) solve(`r${n}`, `<script>answer ${n}</script>`);
      solve("r11", "<script>cut off");
    });
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("The Screen Solve result was incomplete. Try capturing the screen again.");
    // It stands in the reading area after the results, not in a layer above the controls.
    const reading = document.querySelector(".overlay-reading")!;
    expect(reading.contains(alert)).toBe(true);
    const panel = screen.getByRole("region", { name: "Hasil Screen Solve" });
    expect(panel.compareDocumentPosition(alert) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(screen.getByText("10 / 10")).toBeTruthy();
    for (let n = 0; n < 9; n++) fireEvent.click(screen.getByRole("button", { name: "Hasil lebih lama" }));
    expect(screen.getByText("1 / 10")).toBeTruthy();
    expect(screen.getByText("answer 1")).toBeTruthy();
    expect(screen.getByRole("alert")).toBe(alert);
    fireEvent.click(screen.getByRole("button", { name: "Hasil lebih baru" }));
    expect(screen.getByText("2 / 10")).toBeTruthy();
  });

  it("corrects the last source speech of a numbered turn, keeping the editor open on failure", async () => {
    const save = /^(Simpan|Save)$/; // the shared texts already hold its English
    await mountOverlay();
    const final = (turnSeq: number | null) =>
      live.dispatchCopilotEvent({ type: "transcriptFinal", payload: { segmentId: "s", turnSeq, source: "interviewer", text: "Tel me" } });
    act(() => {
      live.liveSession.setState({ state: "Listening" });
      final(null);
    });
    expect(screen.queryByRole("button", { name: "Koreksi" })).toBeNull();
    act(() => void final(4));
    fireEvent.click(screen.getByRole("button", { name: "Koreksi" }));
    const field = screen.getByRole("textbox", { name: "Koreksi ucapan sumber terakhir" });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "   " } });
    expect(screen.getByRole("button", { name: save }).hasAttribute("disabled")).toBe(true);
    fireEvent.change(field, { target: { value: "Tell me" } });
    bridge.answer("correct_last_transcript", () => Promise.reject({ code: "NoActiveSession", messageId: "error.no_active_session" }));
    fireEvent.click(screen.getByRole("button", { name: save }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "correct_last_transcript")?.args).toEqual({ turnSeq: 4, text: "Tell me" });
    expect(live.liveSession.getState().generationError).toBeTruthy();
    expect(screen.getByRole("textbox", { name: "Koreksi ucapan sumber terakhir" })).toBeTruthy();
    bridge.answer("correct_last_transcript", () => null);
    fireEvent.click(screen.getByRole("button", { name: save }));
    await act(settle);
    expect(screen.queryByRole("textbox", { name: "Koreksi ucapan sumber terakhir" })).toBeNull();
  });

  it("sends a typed direction without a turn, and drops it when the mode changes", async () => {
    await mountOverlay();
    act(() => live.liveSession.setState({ state: "Listening", interviewerQuestion: "q", metrics: { generationEnabled: true } }));
    fireEvent.click(screen.getByRole("button", { name: "Arahkan" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Arahan jawaban berikutnya" }), { target: { value: "Mention Go" } });
    bridge.answer("steer_answer", () => null);
    fireEvent.submit(screen.getByRole("textbox", { name: "Arahan jawaban berikutnya" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "steer_answer")?.args).toEqual({ direction: "Mention Go", expectedTurn: undefined });
    expect(screen.queryByRole("textbox", { name: "Arahan jawaban berikutnya" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Arahkan" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Arahan jawaban berikutnya" }), { target: { value: "draft" } });
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    act(() => assistantConfig.setState((s) => ({ config: { ...s.config, mode: "technical" } })));
    expect(screen.queryByRole("textbox", { name: "Arahan jawaban berikutnya" })).toBeNull();
  });

  it("lists the features and profiles disabled with their notes while a session runs, and saves a choice otherwise", async () => {
    answers.profile_list = [{ id: "p1", name: "Ana", jobTitle: "Engineer" }];
    await mountOverlay();
    bridge.answer("assistant_save", ({ config }) => config);
    act(() => live.liveSession.setState({ state: "Listening" }));
    fireEvent.click(screen.getByRole("button", { name: /^Pilih fitur/ }));
    expect(screen.getByText("Selesaikan sesi sebelum berganti fitur.")).toBeTruthy();
    expect(screen.getByRole("button", { name: /Catat rapat/ }).hasAttribute("disabled")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: /^Profil(e)?$/ }));
    await act(settle);
    expect(screen.queryByText("Selesaikan sesi sebelum berganti fitur.")).toBeNull();
    expect(screen.getByRole("button", { name: /Ana/ }).hasAttribute("disabled")).toBe(true);
    act(() => live.liveSession.setState({ state: "Stopped" }));
    fireEvent.click(screen.getByRole("button", { name: /Ana/ }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "assistant_save")?.args).toMatchObject({ config: { profileId: "p1" } });
  });

  it("sends a signed-in account to the privacy terms instead of starting, until it accepted them", async () => {
    answers.show_settings = null;
    await mountOverlay();
    const { account } = await import("../../foundation/stores");
    const { privacy } = await import("../../features/privacy/privacy-store");
    act(() => account.setState({ status: { configured: true, signedIn: true, email: "a@b.c", verificationEmail: null, retryAfterSeconds: 0 } }));
    act(() => privacy.setState({ key: "a@b.c", value: { version: "v", accepted: false, sharing: false, sharedCount: 0, sharingSince: null } }));
    fireEvent.click(screen.getByRole("button", { name: "Mulai sesi" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "show_settings")?.args).toEqual({ page: "privacy" });
    expect(bridge.calls.some((c) => c.command === "start_session")).toBe(false);
  });

  it("draws its own pointer while protected, by what is under it, until Ctrl+Shift+F8", async () => {
    await mountOverlay({ mirtoai_private_cursor_v1: "true" });
    live.setFrameClock(null);
    const frames: FrameRequestCallback[] = [];
    const original = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => frames.push(callback);
    try {
      act(() => live.setWindowModes({ stealth: true, clickThrough: false }));
      const move = (target: Element) => {
        fireEvent.pointerMove(target, { pointerType: "mouse", clientX: 40, clientY: 50 });
        act(() => frames.splice(0).forEach((run) => run(0)));
      };
      move(screen.getByRole("button", { name: "Tindakan lainnya" }));
      expect(document.querySelector("[data-private-cursor]")?.getAttribute("data-private-cursor")).toBe("action");
      expect(document.documentElement.classList.contains("private-cursor-on")).toBe(true);
      move(document.querySelector(".resize-edge") as Element);
      expect(document.querySelector("[data-private-cursor]")?.getAttribute("data-private-cursor")).toBe("resize");
      fireEvent.keyDown(window, { key: "F8", ctrlKey: true, shiftKey: true });
      act(() => frames.splice(0).forEach((run) => run(0)));
      expect(document.querySelector("[data-private-cursor]")).toBeNull();
      expect(document.documentElement.classList.contains("private-cursor-on")).toBe(false);
      const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
      expect(uiPreferences.getState().privateCursor).toBe(false);
    } finally {
      window.requestAnimationFrame = original;
    }
  });

  it("reports the capture-test marker only after two painted frames", async () => {
    const frames: FrameRequestCallback[] = [];
    const original = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => frames.push(callback);
    try {
      await mountOverlay();
      bridge.answer("stealth_pattern_ready", () => null);
      act(() => void live.dispatchCopilotEvent({ type: "uiAction", payload: { action: "showStealthPattern" } }));
      expect(document.querySelector("[data-stealth-pattern]")).not.toBeNull();
      const ready = () => bridge.calls.some((c) => c.command === "stealth_pattern_ready");
      for (let painted = 0; painted < 2; painted++) {
        expect(ready()).toBe(false);
        frames.splice(0).forEach((run) => run(0));
      }
      frames.splice(0).forEach((run) => run(0));
      await act(settle);
      expect(ready()).toBe(true);
    } finally {
      window.requestAnimationFrame = original;
    }
  });
});
