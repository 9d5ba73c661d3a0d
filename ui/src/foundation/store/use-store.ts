// Reads a store from a view, redrawing it when the selected value changes.
import { useCallback, useSyncExternalStore } from "react";
import type { Store } from "./store";

export function useStore<S, T>(store: Store<S>, selector: (state: S) => T): T {
  const subscribe = useCallback((notify: () => void) => store.subscribe(notify), [store]);
  return useSyncExternalStore(subscribe, () => selector(store.getState()));
}
