import { beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { scriptedBridge } from "../../../test/scripted-bridge";

type Store = typeof import("./index");
let store: Store;
let frames: Array<() => void>;

const event = (type: string, payload: Record<string, unknown>) => store.dispatchCopilotEvent({ type, payload });
const start = (requestId = "r1", mode = "interview", turnSeq = 1) =>
  event("generationStarted", { requestId, turnSeq, mode, provider: "openAi", model: "m", speculative: false });
const delta = (seq: number, text: string, requestId = "r1") => event("tokenDelta", { requestId, seq, delta: text });
const frame = () => {
  const due = frames;
  frames = [];
  for (const run of due) run();
};
const state = () => store.liveSession.getState();

beforeEach(async () => {
  await freshPage(scriptedBridge("overlay"));
  store = await import("./index");
  frames = [];
  store.setFrameClock({ request: (run) => frames.push(run), cancel: () => (frames = []) });
  event("sessionState", { state: "listening" });
});

describe("answer stream", () => {
  it("normalises the state's case and ignores unknown states", () => {
    event("sessionState", { state: "CAPTURING" });
    expect(state().state).toBe("Capturing");
    event("sessionState", { state: "sleeping" });
    expect(state().state).toBe("Capturing");
  });

  it("shows seq 1 and 3 and drops a late 2", () => {
    start();
    delta(1, "<script>one ");
    delta(3, "three ");
    delta(2, "two ");
    frame();
    expect(state().currentAnswer.script).toBe("one three");
    expect(state().lastSeq).toBe(3);
  });

  it("ignores another request's deltas, also after a new start", () => {
    start("r1");
    delta(1, "<script>old");
    start("r2");
    delta(2, "late", "r1");
    delta(1, "<script>new", "r2");
    frame();
    expect(state().currentAnswer.script).toBe("new");
    event("generationCompleted", { requestId: "r1", ttftMs: 5, totalMs: 9 });
    expect(state()).toMatchObject({ state: "Generating", lastTtftMs: null });
  });

  it("feeds fifty deltas in one frame with one store update", () => {
    start();
    delta(1, "<script>");
    frame();
    const updates = vi.fn();
    store.liveSession.subscribe(updates);
    for (let seq = 2; seq <= 51; seq++) delta(seq, `w${seq} `);
    expect(frames).toHaveLength(1);
    expect(updates).not.toHaveBeenCalled();
    frame();
    expect(updates).toHaveBeenCalledTimes(1);
    expect(state().currentAnswer.script.split(" ")).toHaveLength(50);
  });

  it("keeps what a cancelled answer showed and loses its pending pieces", () => {
    start();
    delta(1, "<script>shown");
    frame();
    delta(2, " pending");
    event("generationCancelled", { requestId: "r1", reason: "userCancel" });
    frame();
    expect(state()).toMatchObject({ state: "Listening", currentRequestId: null, preparingAnswer: false });
    expect(state().currentAnswer.script).toBe("shown");
  });

  it("feeds the pending pieces at completion and records the time to first token", () => {
    start();
    delta(1, "<script>all at once</script>");
    event("generationCompleted", { requestId: "r1", ttftMs: 321, totalMs: 900 });
    expect(frames).toHaveLength(0);
    expect(state()).toMatchObject({ state: "Showing", lastTtftMs: 321, currentRequestId: null });
    expect(state().currentAnswer.script).toBe("all at once");
  });

  it.each([
    ["an AppError record", { code: "Unauthorized", messageId: "error.Unauthorized" }, /key/i],
    ["a text with an address", "failed at https://api.example.com/v1", /layanan online/],
    ["nothing", null, /^Generation failed\. Try again\.$/],
  ])("shows a failure given as %s", (_, error, shown) => {
    start();
    delta(1, "<script>x");
    event("generationFailed", { requestId: "r1", error });
    expect(state().state).toBe("Showing");
    expect(state().generationError).toMatch(shown);
  });

  it("drops a malformed payload and goes on with the next event", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    start();
    expect(delta(Number.NaN, "bad")).toBeNull();
    expect(store.dispatchCopilotEvent({ type: "tokenDelta", payload: { requestId: "r1", seq: "2", delta: "x" } })).toBeNull();
    expect(store.dispatchCopilotEvent({ type: "nonsense", payload: {} })).toBeNull();
    delta(1, "<script>fine");
    frame();
    expect(state().currentAnswer.script).toBe("fine");
    expect(warn).toHaveBeenCalledTimes(3);
  });

  it("keeps the usage figures and latencies the core reports, absent ones as null", () => {
    event("sessionMetrics", { metrics: { inputTokens: 12, usageReports: 1, audioSubmittedMs: 900, sttP95Ms: 40, answerP50Ms: null } });
    expect(state().metrics).toMatchObject({ inputTokens: 12, usageReports: 1, audioSubmittedMs: 900, sttP95Ms: 40, answerP50Ms: null, firstTokenP50Ms: null });
  });

  it("keeps the metrics through Arming and resets the rest", () => {
    event("sessionMetrics", { metrics: { paused: true, queuedAudioMs: 5 } });
    event("transcriptFinal", { segmentId: "a", turnSeq: 1, source: "interviewer", text: "q" });
    event("sessionState", { state: "arming" });
    expect(state()).toMatchObject({ state: "Arming", transcriptLog: [], interviewerQuestion: "" });
    expect(state().metrics).toMatchObject({ paused: true, queuedAudioMs: 5 });
  });

  it("leaves the answer and its sources in place while a Screen Solve request streams", () => {
    start("r1");
    event("knowledgeRetrieved", { requestId: "r1", sources: [{ citation: "D1", documentId: "d", title: "t", excerpt: "e", paragraph: 1 }] });
    delta(1, "<script>spoken answer</script>");
    event("generationCompleted", { requestId: "r1", ttftMs: 1, totalMs: 2 });
    start("v1", "vision");
    delta(1, "<script>```py\nx\n```</script>", "v1");
    frame();
    expect(state().currentAnswer.script).toBe("spoken answer");
    expect(state().knowledgeSources).toHaveLength(1);
  });

  it("lists complete Screen Solve results, at most ten, and refuses an incomplete one", () => {
    for (let i = 1; i <= 11; i++) {
      start(`v${i}`, "vision");
      delta(1, `<points>result ${i}</points>\n`, `v${i}`);
      event("generationCompleted", { requestId: `v${i}`, ttftMs: 1, totalMs: 2 });
    }
    expect(state().technicalResults.map((r) => r.id)).toEqual(["v11", "v10", "v9", "v8", "v7", "v6", "v5", "v4", "v3", "v2"]);
    start("cut", "vision");
    delta(1, "<script>def f(", "cut");
    event("generationCompleted", { requestId: "cut", ttftMs: 1, totalMs: 2 });
    expect(state().technicalResults).toHaveLength(10);
    expect(state().generationError).toBe("The Screen Solve result was incomplete. Try capturing the screen again.");
  });

  it("cancels a running answer when the session stops and clears the meters", () => {
    event("audioMeter", { micRms: 0.2, loopbackRms: 0.3, speechProbability: 0.9, speechBufferedMs: 800 });
    start();
    event("sessionMetrics", { metrics: { finalizing: true, paused: true, transcribing: true } });
    event("sessionState", { state: "stopped" });
    expect(state()).toMatchObject({ state: "Stopped", currentRequestId: null, loopbackRms: 0, speechBufferedMs: 0 });
    expect(state().metrics).toMatchObject({ finalizing: false, paused: false, transcribing: false });
    event("audioMeter", { micRms: 0.2, loopbackRms: 0.3, speechProbability: 0.9, speechBufferedMs: 800 });
    expect(state().loopbackRms).toBe(0);
  });

  it("follows window modes, the test pattern and capture-protection alerts", () => {
    event("windowModeChanged", { stealth: true, clickThrough: true, hidden: false, bgOpacity: 0.5 });
    event("uiAction", { action: "showStealthPattern" });
    event("systemAlert", { level: "warn", code: "stealthFailed", message: "not protected" });
    event("systemAlert", { level: "error", code: "generic", message: "openai is down" });
    expect(state()).toMatchObject({ isGhost: true, isStealth: true, showStealthPattern: true, stealthWarning: "not protected", generationError: "layanan AI is down" });
    store.resetSession();
    expect(state()).toMatchObject({ isGhost: true, isStealth: true, stealthWarning: "not protected", showStealthPattern: false, generationError: null });
  });
});

describe("transcript", () => {
  const final = (text: string, source = "interviewer", turnSeq: number | null = 1) =>
    event("transcriptFinal", { segmentId: text, turnSeq, source, text, sttMs: 1, provider: "p" });
  const partial = (segmentId: string, text: string) => event("transcriptPartial", { segmentId, source: "interviewer", text });

  it("cuts a partial text at 32,000 code points without splitting a pair", () => {
    partial("s", "a".repeat(40_000));
    expect(state().partialTranscript?.text).toHaveLength(32_000);
    partial("s", "😀".repeat(40_000));
    expect([...(state().partialTranscript?.text ?? "")]).toHaveLength(32_000);
    partial("s", `${"a".repeat(31_999)}😀b`);
    expect(state().partialTranscript?.text.endsWith("😀")).toBe(true);
  });

  it("clears a partial text only for its own segment, and ignores partials while arming", () => {
    partial("s1", "hello");
    partial("s2", "");
    expect(state().partialTranscript?.text).toBe("hello");
    partial("s1", "");
    expect(state().partialTranscript).toBeNull();
    event("sessionState", { state: "arming" });
    partial("s3", "early");
    expect(state().partialTranscript).toBeNull();
  });

  it("keeps the last hundred finals", () => {
    for (let i = 1; i <= 101; i++) final(`t${i}`);
    expect(state().transcriptLog).toHaveLength(100);
    expect(state().transcriptLog[0].text).toBe("t2");
  });

  it("takes a microphone transcript as the source speech only in meeting mode", async () => {
    final("from the mic", "candidate");
    expect(state().interviewerQuestion).toBe("");
    const { assistantConfig } = await import("../assistant-config");
    assistantConfig.setState((s) => ({ config: { ...s.config, mode: "meeting" } }));
    final("from the mic", "candidate");
    expect(state().interviewerQuestion).toBe("from the mic");
  });

  it("corrects only the interviewer entries of the corrected turn", () => {
    final("seven", "interviewer", 7);
    final("mine", "candidate", 7);
    final("eight", "interviewer", 8);
    start("r1", "interview", 8);
    event("transcriptCorrected", { turnSeq: 7, text: "fixed" });
    expect(state().transcriptLog.map((e) => e.text)).toEqual(["fixed", "mine", "eight"]);
    expect(state()).toMatchObject({ interviewerQuestion: "fixed", transcriptNeedsRefresh: true });
  });
});
