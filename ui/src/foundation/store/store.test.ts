import { expect, it } from "vitest";
import { createStore } from "./store";

it("merges partial objects, replaces on request or for non-objects, and skips the very same object", () => {
  const initial = { a: 1, b: 2 };
  const store = createStore<{ a: number; b?: number } | number>(initial);
  const changes: Array<[unknown, unknown]> = [];
  store.subscribe((state, previous) => changes.push([state, previous]));

  store.setState({ a: 5 });
  expect(store.getState()).toEqual({ a: 5, b: 2 });
  store.setState((s) => ({ a: (s as { a: number }).a + 1 }));
  expect(store.getState()).toEqual({ a: 6, b: 2 });
  store.setState({ a: 7 }, true);
  expect(store.getState()).toEqual({ a: 7 });
  const same = store.getState();
  store.setState(same);
  store.setState(3);
  expect(store.getState()).toBe(3);
  expect(changes).toHaveLength(4);
  expect(changes[0]).toEqual([{ a: 5, b: 2 }, { a: 1, b: 2 }]);
  expect(store.getInitialState()).toBe(initial);
});
