import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { boardCounts, boardGroups, clip, newMeetingItem, type MeetingItem } from "./board";
import { clampListWidth, createSearchSequencer, hasMore, mergePage, pageCount, type HistoryQuery } from "./search";

const query = (text: string, offset = 0): HistoryQuery => ({ text, profileId: null, companyId: null, mode: null, bookmarkedOnly: false, offset });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test("searches once after the quiet period and drops replies of superseded searches", async () => {
  const replies: string[] = [];
  const pending: Array<(value: string) => void> = [];
  const search = vi.fn((q: HistoryQuery) => new Promise<string>((resolve) => pending.push(() => resolve(q.text))));
  const sequencer = createSearchSequencer(search, (reply) => replies.push(reply), () => {});
  sequencer.request(query("a"));
  vi.advanceTimersByTime(219);
  sequencer.request(query("ab"));
  vi.advanceTimersByTime(220);
  expect(search).toHaveBeenCalledTimes(1);
  expect(search.mock.calls[0][0].text).toBe("ab");
  sequencer.request(query("abc"));
  vi.advanceTimersByTime(220);
  pending[1]("abc");
  pending[0]("ab"); // the older search answers last and is dropped
  await vi.runAllTimersAsync();
  expect(replies).toEqual(["abc"]);
});

test("later pages append without repeating sessions already shown", () => {
  const key = (e: { id: string }) => e.id;
  const first = [{ id: "a" }, { id: "b" }];
  expect(mergePage(first, [{ id: "c" }], 0, key)).toEqual([{ id: "c" }]);
  expect(mergePage(first, [{ id: "b" }, { id: "c" }], 100, key)).toEqual([{ id: "a" }, { id: "b" }, { id: "c" }]);
  expect(hasMore(Array(100).fill(0))).toBe(true);
  expect(hasMore(Array(99).fill(0))).toBe(false);
});

test.each([
  [0, 1], [1, 1], [100, 1], [101, 2], [250, 3],
])("%i messages make %i pages", (messages, pages) => expect(pageCount(messages)).toBe(pages));

test.each([
  [100, undefined, 180], [300, undefined, 300], [900, undefined, 480], [400, 600, 300], [200, 300, 180],
])("list width %i in a container of %s is %i", (width, container, expected) => expect(clampListWidth(width, container)).toBe(expected));

test("board filters count and group items by kind in board order", () => {
  const item = (kind: MeetingItem["kind"], done: boolean, reviewed: boolean): MeetingItem => ({ ...newMeetingItem("s", kind + done + reviewed), kind, done, reviewed, text: "t" });
  const items = [item("question", false, false), item("action", true, true), item("action", false, true), item("decision", false, false)];
  expect(boardCounts(items)).toEqual({ all: 4, review: 2, open: 1 });
  expect(boardGroups(items, "all").map((g) => [g.kind, g.items.length])).toEqual([["decision", 1], ["action", 2], ["question", 1]]);
  expect(boardGroups(items, "open").map((g) => g.kind)).toEqual(["action"]);
  expect(boardGroups([], "all")).toEqual([]);
  expect(newMeetingItem("s", "i")).toEqual({ id: "i", sessionId: "s", kind: "action", text: "", owner: "", dueDate: "", done: false, reviewed: false, references: [], updatedAt: 0 });
  expect(clip("😀".repeat(3), 2)).toBe("😀😀");
});
