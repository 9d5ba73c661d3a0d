// The history tab's shared state: which view shows, the chosen session (and
// one opened from a follow-up), the profile filter and the refresh count. One
// store per tab on screen, reached through its context.
import { createContext, useContext } from "react";
import { createStore, type Store } from "../../../foundation/store/store";
import { useStore } from "../../../foundation/store/use-store";
import type { HistoryEntry } from "./session-data";

/** A session opened from a follow-up, shown even outside the results, at the item's first turn. */
export interface OpenedSession { entry: HistoryEntry; turn: number | null }

export interface HistorySelection {
  view: "sessions" | "followUps";
  selected: string | null;
  openedSession: OpenedSession | null;
  profileFilter: string;
  /** Moves whenever the stored history changed, so every part reloads. */
  refresh: number;
}

export type HistorySelectionStore = Store<HistorySelection>;

export const createHistorySelection = (selected: string | null, profileFilter: string): HistorySelectionStore =>
  createStore<HistorySelection>({ view: "sessions", selected, openedSession: null, profileFilter, refresh: 0 });

export const HistorySelectionContext = createContext<HistorySelectionStore | null>(null);

export function useHistorySelection(): HistorySelectionStore {
  const store = useContext(HistorySelectionContext);
  if (!store) throw new Error("The history selection is read outside the history tab.");
  return store;
}

/** One part of the selection, redrawn when it changes. */
export const useSelection = <T,>(pick: (state: HistorySelection) => T): T => useStore(useHistorySelection(), pick);

export const refreshHistory = (store: HistorySelectionStore) => store.setState((s) => ({ refresh: s.refresh + 1 }));
