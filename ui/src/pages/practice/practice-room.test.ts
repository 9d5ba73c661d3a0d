import { describe, expect, it } from "vitest";
import { historyQuery, historyScreen, openHistory, type HistoryAction } from "./history-state";
import { initialRoom, practiceRoom, reviewControls, runToSave, type PracticeRoom, type RoomAction } from "./practice-room";
import { deliveryList, type PracticeRun, type PracticeTurn } from "./run-records";

const analysis = { analysisId: "a", fingerprint: "f".repeat(64), requirementIds: ["r1"], topics: ["Go services"] };
const identity = { id: "run-1", startedAt: 5 };
const turn = (answer: string, question = "Q?"): PracticeTurn => ({ question, answer, delivery: null });
const feedback = { items: [{ verdict: "partial" as const, strength: "s", improvement: "i", evidence: "e" }] };

function roomWith(change: Partial<PracticeRoom>): PracticeRoom {
  return { ...initialRoom("en-US", identity), ...change };
}
const run = (room: PracticeRoom, ...actions: RoomAction[]) => actions.reduce(practiceRoom, room);

describe("the form", () => {
  const planned = roomWith({
    setup: { language: "en", focus: "general", position: "", company: "Acme", profileId: "p1", planId: "plan", analysis },
    selected: ["Mine?"],
  });
  it.each<[string, RoomAction, Partial<PracticeRoom["setup"]>, string[]]>([
    ["role", { type: "edit", field: "position", value: "Dev" }, { position: "Dev", analysis: null, planId: "plan" }, ["Mine?"]],
    ["company", { type: "edit", field: "company", value: "" }, { company: "", analysis: null }, ["Mine?"]],
    ["scenario", { type: "edit", field: "focus", value: "technical" }, { focus: "technical", analysis: null }, ["Mine?"]],
    ["language", { type: "edit", field: "language", value: "id" }, { language: "id", analysis }, []],
    ["profile", { type: "edit", field: "profile", value: "p2", jobTitle: "SRE" }, { profileId: "p2", planId: null, analysis: null, position: "SRE" }, []],
    ["no profile", { type: "edit", field: "profile", value: "" }, { profileId: null, planId: null, position: "" }, []],
    ["remove topics", { type: "dropAnalysis" }, { analysis: null, planId: "plan" }, ["Mine?"]],
  ])("changing the %s", (_, action, setup, selected) => {
    const next = practiceRoom(planned, action);
    expect(next.setup).toMatchObject(setup);
    expect(next.selected).toEqual(selected);
  });

  it("gives each profile and language back the questions ticked there while the window is open", () => {
    const ticked = run(roomWith({}), { type: "edit", field: "profile", value: "p1", jobTitle: "" }, { type: "select", selected: ["Mine?", "Also?"] });
    const away = run(ticked, { type: "edit", field: "profile", value: "p2", jobTitle: "" });
    expect(away.selected).toEqual([]);
    const other = run(away, { type: "select", selected: ["Theirs?"] }, { type: "edit", field: "language", value: "id" });
    expect(other.selected).toEqual([]);
    expect(run(other, { type: "edit", field: "profile", value: "p1", jobTitle: "" }).selected).toEqual([]);
    const back = run(other, { type: "edit", field: "language", value: "en" }, { type: "edit", field: "profile", value: "p1", jobTitle: "" });
    expect(back.selected).toEqual(["Mine?", "Also?"]);
    expect(run(back, { type: "edit", field: "profile", value: "p2", jobTitle: "" }).selected).toEqual(["Theirs?"]);
  });

  it("keeps a typed role over the profile's job title, and the page's language over a plan without one", () => {
    const typed = run(roomWith({}), { type: "edit", field: "position", value: "Data Engineer" }, { type: "edit", field: "profile", value: "p2", jobTitle: "SRE" });
    expect(typed.setup.position).toBe("Data Engineer");
    const plan = run(roomWith({}), { type: "plan", setup: { ...planned.setup, language: "" } });
    expect(plan.setup).toMatchObject({ language: "en", analysis, planId: "plan" });
  });
});

describe("a run", () => {
  const begun = run(roomWith({}), { type: "prepare" }, { type: "begin", questions: ["Q1", "Q2", "Q3", "Q4"], standard: false, identity });

  it.each<[string, PracticeRoom, RoomAction, Partial<PracticeRoom>]>([
    ["an answer asks for a follow-up", begun, { type: "answer", turn: turn("A"), end: false }, { phase: "room", stage: "processing", index: 0 }],
    ["the follow-up comes after it", run(begun, { type: "answer", turn: turn("A"), end: false }), { type: "followUp", question: "Why?" },
      { questions: ["Q1", "Why?", "Q2", "Q3", "Q4"], index: 1, stage: "speaking" }],
    ["no follow-up right after one", roomWith({ ...begun, index: 1, questions: ["Q1", "Why?", "Q2"], tracker: { count: 1, position: 0 } }),
      { type: "answer", turn: turn("A"), end: false }, { index: 2, stage: "speaking" }],
    ["the last answer ends the run", roomWith({ ...begun, index: 3 }), { type: "answer", turn: turn("A"), end: false },
      { phase: "review", feedbackBusy: true, saved: false }],
    ["End keeps the answer", begun, { type: "answer", turn: turn("A"), end: true }, { phase: "review", turns: [turn("A")] }],
    ["a retry replaces the turn and keeps the earlier answer", roomWith({ ...begun, turns: [turn("old"), turn("two")], retry: 1 }),
      { type: "answer", turn: turn("new"), end: false }, { phase: "review", turns: [turn("old"), turn("new")], previous: { 1: "two" }, retry: null }],
    ["a repeated follow-up is dropped", run(begun, { type: "answer", turn: turn("A"), end: false }), { type: "followUp", question: " q2 " },
      { questions: ["Q1", "Q2", "Q3", "Q4"], index: 1 }],
  ])("%s", (_, from, action, expected) => {
    expect(practiceRoom(from, action)).toMatchObject(expected);
  });

  it("begins afresh with new questions", () => {
    const again = run(roomWith({ turns: [turn("A")], previous: { 0: "x" }, feedback, saved: true }), { type: "begin", questions: ["Q"], standard: true, identity: { id: "run-2", startedAt: 9 } });
    expect(again).toMatchObject({ phase: "room", stage: "speaking", turns: [], previous: {}, feedback: null, saved: false, standard: true, identity: { id: "run-2" } });
  });
});

describe("the review", () => {
  const review = roomWith({ phase: "review", turns: [turn("first"), turn("second")], feedback: { items: [...feedback.items, ...feedback.items] }, saved: true });
  const controls = (room: PracticeRoom) => reviewControls(room);

  it("an edit clears every feedback item and the saved mark", () => {
    const edited = practiceRoom(review, { type: "editAnswer", turn: 1, answer: "second, corrected" });
    expect(edited).toMatchObject({ feedback: null, saved: false });
    expect(edited.turns.map((t) => t.answer)).toEqual(["first", "second, corrected"]);
    expect(practiceRoom(review, { type: "editAnswer", turn: 0, answer: "x".repeat(3000) }).turns[0].answer).toHaveLength(2800);
  });

  it.each<[string, Partial<PracticeRoom>, ReturnType<typeof reviewControls>]>([
    ["saved", { saved: true }, { save: false, refresh: true, history: true, newPractice: true, editing: true }],
    ["unsaved", { saved: false }, { save: true, refresh: true, history: false, newPractice: true, editing: true }],
    ["a blank answer", { saved: false, turns: [turn("a"), turn("  ")] }, { save: false, refresh: false, history: false, newPractice: true, editing: true }],
    ["feedback loading", { saved: false, feedbackBusy: true }, { save: false, refresh: false, history: false, newPractice: false, editing: false }],
    ["saving", { saved: true, saving: true }, { save: false, refresh: false, history: false, newPractice: false, editing: false }],
  ])("enables its controls when %s", (_, change, expected) => {
    expect(controls({ ...review, ...change })).toEqual(expected);
  });

  it.each<[string, RoomAction]>([
    ["an edit", { type: "editAnswer", turn: 0, answer: "changed" }],
    ["a retry", { type: "retry", turn: 0 }],
    ["new practice", { type: "leave" }],
  ])("ignores %s while feedback loads or a save runs", (_, action) => {
    for (const busy of [{ feedbackBusy: true }, { saving: true }]) {
      const locked = { ...review, ...busy };
      expect(practiceRoom(locked, action)).toBe(locked);
    }
  });

  it("a feedback request clears the saved mark; a save sets it", () => {
    const refreshed = practiceRoom(review, { type: "feedback", phase: "start" });
    expect(refreshed).toMatchObject({ saved: false, feedbackBusy: true });
    expect(practiceRoom(refreshed, { type: "feedback", phase: "failed" })).toMatchObject({ feedbackBusy: false, feedback: review.feedback });
    // A saved run whose refresh fails is still the stored one: saved, with its history open.
    const failedRefresh = run({ ...review, saved: true }, { type: "feedback", phase: "start" }, { type: "feedback", phase: "failed" });
    expect(failedRefresh.saved).toBe(true);
    expect(reviewControls(failedRefresh)).toMatchObject({ save: false, history: true });
    const saved = run(roomWith({ ...review, saved: false }), { type: "save", phase: "start" }, { type: "save", phase: "done" });
    expect(saved).toMatchObject({ saving: false, saved: true });
    expect(run(review, { type: "save", phase: "start" }, { type: "save", phase: "failed" }).saved).toBe(false);
  });

  it("opens a stored run saved, and saves it back whole", () => {
    const stored: PracticeRun = {
      id: "old", startedAt: 7, setup: { ...review.setup, analysis }, turns: [turn("a"), turn("b")], previous: [{ turn: 1, answer: "before" }], feedback: null,
    };
    const opened = practiceRoom(roomWith({ phase: "history", selected: ["x"] }), { type: "open", run: stored });
    expect(opened).toMatchObject({ phase: "review", saved: true, selected: [], previous: { 1: "before" }, identity: { id: "old", startedAt: 7 } });
    expect(runToSave(opened)).toEqual(stored);
  });

  it("a data wipe leaves nothing to save", () => {
    const wiped = practiceRoom({ ...review, setup: { ...review.setup, position: "Dev", analysis } }, { type: "wipe", locale: "id-ID" });
    expect(wiped).toMatchObject({ phase: "setup", turns: [], feedback: null, saved: false, setup: { language: "id", position: "", analysis: null } });
  });
});

describe("the estimated delivery", () => {
  it.each([
    ["150 words in 90 s", `${"kata ".repeat(150)}`, { durationMs: 90_000, speakingMs: 80_000, longPauses: 2 }, { seconds: 90, wordsPerMinute: 100, pauses: 2 }],
    ["no recorded time", "one two", { durationMs: 0, speakingMs: 0, longPauses: 0 }, { seconds: 0, wordsPerMinute: null, pauses: 0 }],
    ["runs of white space, rounded", "  I built\n\tGo   services ", { durationMs: 2_500, speakingMs: 2_000, longPauses: 1 }, { seconds: 3, wordsPerMinute: 96, pauses: 1 }],
    ["a blank answer", "   ", { durationMs: 1_499, speakingMs: 0, longPauses: 0 }, { seconds: 1, wordsPerMinute: 0, pauses: 0 }],
  ])("%s", (_, answer, delivery, expected) => {
    expect(deliveryList(answer, delivery)).toEqual(expected);
  });
});

describe("the history", () => {
  const rows = ["r1", "r2", "r3"].map((id) => ({ id, position: "", company: "", startedAt: 1, answerCount: 1 }));
  const opened = historyScreen(openHistory("p1", "plan"), { type: "rows", rows });
  const step = (state = opened, ...actions: HistoryAction[]) => actions.reduce(historyScreen, state);

  it.each<[string, ReturnType<typeof openHistory>, { profileId: string | null; planId: string | null }]>([
    ["opened with a plan", openHistory("p1", "plan"), { profileId: "p1", planId: "plan" }],
    ["opened without a profile or plan", openHistory(null, null), { profileId: null, planId: null }],
    ["another profile", step(opened, { type: "profile", profileId: "p2" }), { profileId: "p2", planId: null }],
    ["all profiles", step(opened, { type: "profile", profileId: "" }), { profileId: null, planId: null }],
    ["this plan only again", step(opened, { type: "profile", profileId: "p2" }, { type: "planOnly", on: true, setupProfileId: "p1" }), { profileId: "p1", planId: "plan" }],
    ["plan only off", step(opened, { type: "planOnly", on: false, setupProfileId: "p1" }), { profileId: "p1", planId: null }],
  ])("filters: %s", (_, state, query) => {
    expect(historyQuery(state, "plan")).toEqual(query);
  });

  it("a filter change starts the list afresh", () => {
    const busy = step(opened, { type: "check", id: "r1", on: true }, { type: "confirm", id: "r2" }, { type: "profile", profileId: "p2" });
    expect(busy).toMatchObject({ rows: null, checked: [], compared: [], confirming: null, planOnly: false });
  });

  it("compares two checked rows, never a third", () => {
    const two = step(opened, { type: "check", id: "r2", on: true }, { type: "check", id: "r1", on: true }, { type: "check", id: "r3", on: true });
    expect(two.checked).toEqual(["r2", "r1"]);
    const shown = step(two, { type: "compared", runs: [{} as PracticeRun, {} as PracticeRun] });
    expect(step(shown, { type: "check", id: "r1", on: false })).toMatchObject({ checked: ["r2"], compared: [] });
  });

  it("deleting a checked row unchecks it and hides the comparison; a failed delete keeps the row and the question", () => {
    const asked = step(opened, { type: "check", id: "r1", on: true }, { type: "check", id: "r2", on: true }, { type: "compared", runs: [{} as PracticeRun, {} as PracticeRun] }, { type: "confirm", id: "r1" });
    const failed = step(asked, { type: "busy" }, { type: "failed", error: "disk" });
    expect(failed).toMatchObject({ confirming: "r1", error: "disk", busy: false });
    expect(failed.rows).toHaveLength(3);
    const gone = step(asked, { type: "busy" }, { type: "deleted", id: "r1" });
    expect(gone).toMatchObject({ checked: ["r2"], compared: [], confirming: null, busy: false });
    expect(gone.rows?.map((row) => row.id)).toEqual(["r2", "r3"]);
  });
});
