// The history screen's filters, its two-row comparison and the delete it asks
// about first; made afresh each time the screen opens.
import type { PracticeRun, PracticeRunSummary } from "./run-records";

export interface HistoryState {
  rows: PracticeRunSummary[] | null;
  profileFilter: string;
  planOnly: boolean;
  checked: string[];
  compared: PracticeRun[];
  confirming: string | null;
  busy: boolean;
  error: string;
}

export type HistoryAction =
  | { type: "profile"; profileId: string }
  | { type: "planOnly"; on: boolean; setupProfileId: string | null }
  | { type: "rows"; rows: PracticeRunSummary[] }
  | { type: "check"; id: string; on: boolean }
  | { type: "busy" }
  | { type: "failed"; error: string }
  | { type: "compared"; runs: PracticeRun[] }
  | { type: "confirm"; id: string | null }
  | { type: "deleted"; id: string };

export function openHistory(setupProfileId: string | null, setupPlanId: string | null): HistoryState {
  return {
    rows: null, profileFilter: setupProfileId ?? "", planOnly: setupPlanId !== null, checked: [], compared: [], confirming: null,
    busy: false, error: "",
  };
}

/** The arguments of `practice_history` for the filters. */
export function historyQuery(state: HistoryState, setupPlanId: string | null): { profileId: string | null; planId: string | null } {
  return { profileId: state.profileFilter === "" ? null : state.profileFilter, planId: state.planOnly ? setupPlanId : null };
}

const cleared = (state: HistoryState): HistoryState => ({ ...state, rows: null, checked: [], compared: [], confirming: null, error: "" });

export function historyScreen(state: HistoryState, action: HistoryAction): HistoryState {
  switch (action.type) {
    case "profile":
      return { ...cleared(state), profileFilter: action.profileId, planOnly: false };
    case "planOnly":
      return { ...cleared(state), planOnly: action.on, profileFilter: action.on ? (action.setupProfileId ?? "") : state.profileFilter };
    case "rows":
      return { ...state, rows: action.rows, busy: false };
    case "check": {
      if (action.on && (state.checked.length >= 2 || state.checked.includes(action.id))) return state;
      const checked = action.on ? [...state.checked, action.id] : state.checked.filter((id) => id !== action.id);
      return { ...state, checked, compared: [] };
    }
    case "busy":
      return { ...state, busy: true, error: "" };
    case "failed":
      return { ...state, busy: false, error: action.error };
    case "compared":
      return { ...state, busy: false, compared: action.runs };
    case "confirm":
      return { ...state, confirming: action.id };
    case "deleted":
      return {
        ...state, busy: false, rows: state.rows?.filter((row) => row.id !== action.id) ?? null,
        checked: state.checked.filter((id) => id !== action.id), compared: [], confirming: null,
      };
  }
}
