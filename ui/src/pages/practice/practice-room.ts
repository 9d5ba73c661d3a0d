// The whole run of the practice page in one state: the form, the room, the
// review and the history, moved only by the actions below so that nothing the
// user typed is lost between phases.
import { freshTracker, insertFollowUp, mayAskFollowUp, type FollowUpTracker } from "./follow-up-tracker";
import type { PracticeFeedback, PracticeRun, PracticeSetup, PracticeTurn } from "./run-records";

export type Phase = "setup" | "room" | "review" | "history";
/** Where the room is with the current question. */
export type RoomStage = "speaking" | "opening" | "recording" | "processing" | "ready";

export interface RunIdentity {
  id: string;
  startedAt: number;
}

export interface PracticeRoom {
  phase: Phase;
  /** Questions are being prepared (the form stays, disabled). */
  preparing: boolean;
  stage: RoomStage;
  setup: PracticeSetup;
  selected: string[];
  questions: string[];
  standard: boolean;
  index: number;
  retry: number | null;
  turns: PracticeTurn[];
  /** Per turn index, the answer a retry replaced. */
  previous: Record<number, string>;
  feedback: PracticeFeedback | null;
  identity: RunIdentity;
  tracker: FollowUpTracker;
  feedbackBusy: boolean;
  /** Whether the run was saved before the running feedback request: a failed one leaves it so. */
  savedBeforeFeedback: boolean;
  saving: boolean;
  saved: boolean;
  /** The ticked bank questions of each profile and language left while the window is open. */
  selections: Record<string, string[]>;
}

export type SetupField = "position" | "company" | "language" | "focus" | "profile";

export type RoomAction =
  | { type: "edit"; field: SetupField; value: string; jobTitle?: string }
  | { type: "dropAnalysis" }
  | { type: "select"; selected: string[] }
  | { type: "plan"; setup: PracticeSetup }
  | { type: "prepare" }
  | { type: "prepareFailed" }
  | { type: "begin"; questions: string[]; standard: boolean; identity: RunIdentity }
  | { type: "stage"; stage: RoomStage }
  | { type: "answer"; turn: PracticeTurn; end: boolean }
  | { type: "followUp"; question: string | null }
  | { type: "retry"; turn: number }
  | { type: "review" }
  | { type: "leave" }
  | { type: "feedback"; phase: "start" | "done" | "failed"; feedback?: PracticeFeedback }
  | { type: "editAnswer"; turn: number; answer: string }
  | { type: "save"; phase: "start" | "done" | "failed" }
  | { type: "history" }
  | { type: "open"; run: PracticeRun }
  | { type: "wipe"; locale: string };

export const answerLimit = 2800;

export function freshSetup(locale: string): PracticeSetup {
  return { language: locale === "id-ID" ? "id" : "en", focus: "general", position: "", company: "", profileId: null, planId: null, analysis: null };
}

export function initialRoom(locale: string, identity: RunIdentity): PracticeRoom {
  return {
    phase: "setup", preparing: false, stage: "speaking", setup: freshSetup(locale), selected: [], questions: [], standard: false,
    index: 0, retry: null, turns: [], previous: {}, feedback: null, identity, tracker: freshTracker(),
    feedbackBusy: false, savedBeforeFeedback: false, saving: false, saved: false, selections: {},
  };
}

/** The question asked now: the retried turn's, else the one at the index. */
export const currentQuestion = (room: PracticeRoom): string =>
  room.retry !== null ? (room.turns[room.retry]?.question ?? "") : (room.questions[room.index] ?? "");

/** Whether the answer about to be kept is followed by a follow-up request. */
export function wantsFollowUp(room: PracticeRoom, end: boolean): boolean {
  return room.retry === null && !end && room.index < room.questions.length - 1 && mayAskFollowUp(room.tracker, room.index);
}

function editSetup(setup: PracticeSetup, field: SetupField, value: string, jobTitle: string): { setup: PracticeSetup; clearsSelection: boolean } {
  switch (field) {
    case "language":
      return { setup: { ...setup, language: value }, clearsSelection: true };
    case "profile":
      return {
        setup: {
          ...setup, profileId: value === "" ? null : value, planId: null, analysis: null,
          position: setup.position === "" && value !== "" ? jobTitle : setup.position,
        },
        clearsSelection: true,
      };
    default:
      return { setup: { ...setup, [field]: value, analysis: null }, clearsSelection: false };
  }
}

const selectionKey = (setup: PracticeSetup) => `${setup.profileId ?? ""}|${setup.language}`;

const toReview = (room: PracticeRoom, turns: PracticeTurn[]): PracticeRoom => ({
  ...room, phase: "review", turns, retry: null, feedback: null, feedbackBusy: turns.length > 0, saved: false, savedBeforeFeedback: false,
});

export function practiceRoom(room: PracticeRoom, action: RoomAction): PracticeRoom {
  switch (action.type) {
    case "edit": {
      const { setup, clearsSelection } = editSetup(room.setup, action.field, action.value, action.jobTitle ?? "");
      if (!clearsSelection) return { ...room, setup };
      // The ticks of the profile and language left come back when the user returns to them.
      const selections = { ...room.selections, [selectionKey(room.setup)]: room.selected };
      return { ...room, setup, selections, selected: selections[selectionKey(setup)] ?? [] };
    }
    case "dropAnalysis":
      return { ...room, setup: { ...room.setup, analysis: null } };
    case "select":
      return { ...room, selected: action.selected.slice(0, 4) };
    case "plan":
      return { ...room, setup: { ...action.setup, language: action.setup.language === "" ? room.setup.language : action.setup.language } };
    case "prepare":
      return room.phase === "setup" && !room.preparing ? { ...room, preparing: true } : room;
    case "prepareFailed":
      return { ...room, preparing: false };
    case "begin":
      return {
        ...room, phase: "room", preparing: false, stage: "speaking", questions: action.questions, standard: action.standard,
        identity: action.identity, index: 0, retry: null, turns: [], previous: {}, feedback: null, tracker: freshTracker(),
        saved: false,
      };
    case "stage":
      return room.phase === "room" ? { ...room, stage: action.stage } : room;
    case "answer": {
      if (room.retry !== null) {
        const at = room.retry;
        const turns = room.turns.map((turn, i) => (i === at ? action.turn : turn));
        return toReview({ ...room, previous: { ...room.previous, [at]: room.turns[at].answer } }, turns);
      }
      const turns = [...room.turns, action.turn];
      if (action.end || room.index >= room.questions.length - 1) return toReview(room, turns);
      if (wantsFollowUp(room, action.end)) return { ...room, turns, stage: "processing" };
      return { ...room, turns, index: room.index + 1, stage: "speaking" };
    }
    case "followUp": {
      const grown = insertFollowUp(room.questions, room.index, action.question, room.tracker);
      return {
        ...room, questions: grown?.questions ?? room.questions, tracker: grown?.tracker ?? room.tracker,
        index: room.index + 1, stage: "speaking",
      };
    }
    case "retry":
      return room.feedbackBusy || room.saving ? room : { ...room, phase: "room", stage: "speaking", retry: action.turn };
    case "review":
      return toReview(room, room.turns);
    case "leave":
      // "End" before any answer, "Back" from the history and "New practice": the form with its values.
      if (room.phase === "review" && (room.feedbackBusy || room.saving)) return room;
      return { ...room, phase: "setup", retry: null, preparing: false };
    case "feedback":
      if (action.phase === "start") return { ...room, saved: false, savedBeforeFeedback: room.saved, feedbackBusy: true };
      if (action.phase === "done") return { ...room, feedbackBusy: false, feedback: action.feedback ?? null };
      return { ...room, feedbackBusy: false, saved: room.savedBeforeFeedback };
    case "editAnswer": {
      if (room.feedbackBusy || room.saving) return room;
      const turns = room.turns.map((turn, i) => (i === action.turn ? { ...turn, answer: action.answer.slice(0, answerLimit) } : turn));
      return { ...room, turns, feedback: null, saved: false };
    }
    case "save":
      if (action.phase === "start") return { ...room, saving: true };
      return { ...room, saving: false, saved: action.phase === "done" };
    case "history":
      return { ...room, phase: "history", preparing: false };
    case "open": {
      const { run } = action;
      return {
        ...room, phase: "review", identity: { id: run.id, startedAt: run.startedAt }, setup: run.setup, turns: run.turns,
        previous: Object.fromEntries(run.previous.map((attempt) => [attempt.turn, attempt.answer])), feedback: run.feedback,
        selected: [], retry: null, saved: true, saving: false, feedbackBusy: false,
      };
    }
    case "wipe":
      return initialRoom(action.locale, room.identity);
  }
}

/** What the review lets the user do now. */
export function reviewControls(room: PracticeRoom): {
  save: boolean; refresh: boolean; history: boolean; newPractice: boolean; editing: boolean;
} {
  const blank = room.turns.length === 0 || room.turns.some((turn) => turn.answer.trim() === "");
  const working = room.feedbackBusy || room.saving;
  return {
    save: !room.saved && !working && !blank,
    refresh: !working && !blank,
    history: room.saved && !working,
    newPractice: !working,
    editing: !working,
  };
}

/** The run as `practice_save_run` takes it. */
export function runToSave(room: PracticeRoom): PracticeRun {
  return {
    id: room.identity.id,
    startedAt: room.identity.startedAt,
    setup: room.setup,
    turns: room.turns,
    previous: Object.entries(room.previous).map(([turn, answer]) => ({ turn: Number(turn), answer })),
    feedback: room.feedback,
  };
}
