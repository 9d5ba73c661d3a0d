// The observable store every page store is built on.
export type Listener<S> = (state: S, previous: S) => void;

export interface Store<S> {
  getState(): S;
  /** A partial object is merged over a copy; a non-object value, or `replace`, replaces the state whole. */
  setState(next: Partial<S> | S | ((state: S) => Partial<S> | S), replace?: boolean): void;
  getInitialState(): S;
  subscribe(listener: Listener<S>): () => void;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function createStore<S>(initial: S): Store<S> {
  let state = initial;
  const listeners = new Set<Listener<S>>();
  return {
    getState: () => state,
    setState(next, replace = false) {
      const value = typeof next === "function" ? (next as (s: S) => Partial<S> | S)(state) : next;
      if (Object.is(value, state)) return;
      const previous = state;
      state = replace || !isPlainObject(value) || !isPlainObject(state) ? (value as S) : ({ ...state, ...value } as S);
      for (const listener of [...listeners]) listener(state, previous);
    },
    getInitialState: () => initial,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
