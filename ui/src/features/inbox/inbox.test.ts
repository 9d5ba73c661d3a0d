import { beforeEach, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";

let store: typeof import("./inbox");
const day = 86_400_000;
const notice = (id: string, at: number) => ({ id, kind: "reminder" as const, reference: id, at });

beforeEach(async () => {
  await freshPage(null, {
    "parlune_notifications_v1:a%40b.c": JSON.stringify([
      { id: "future", kind: "update", reference: "1", at: Date.now() + 2 * day, read: false },
      { id: "ok", kind: "update", reference: "1", at: Date.now() - 1, read: true },
      { id: "bad-kind", kind: "other", reference: "1", at: 1, read: false },
    ]),
  });
  store = await import("./inbox");
});

it("loads an owner's valid notices only, and keeps owners apart", () => {
  store.switchOwner("a@b.c");
  expect(store.inbox.getState().items.map((n) => n.id)).toEqual(["ok"]);
  store.switchOwner("device");
  expect(store.inbox.getState().items).toEqual([]);
});

it("keeps one notice per id with its read mark, and at most 60, newest first", () => {
  store.switchOwner("device");
  store.pushNotice("device", notice("r1", 1000));
  store.markRead("r1");
  store.pushNotice("device", notice("r1", 2000));
  expect(store.inbox.getState().items).toEqual([{ ...notice("r1", 1000), read: true }]);
  for (let i = 0; i < 59; i += 1) store.pushNotice("device", notice(`n${i}`, 2000 + i));
  store.pushNotice("device", notice("older", 10));
  expect(store.inbox.getState().items).toHaveLength(60);
  expect(store.inbox.getState().items.some((n) => n.id === "older")).toBe(false);
  store.pushNotice("device", notice("newest", 99_999));
  const ids = store.inbox.getState().items.map((n) => n.id);
  expect(ids[0]).toBe("newest");
  expect(ids).not.toContain("r1");
  store.pushNotice("someone-else", notice("x", 5));
  expect(store.inbox.getState().items.some((n) => n.id === "x")).toBe(false);
});
