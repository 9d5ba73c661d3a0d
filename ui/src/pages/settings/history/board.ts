// The meeting board: its filters with their counts, the groups by kind, and a
// new item as the editor opens it.
export type { MeetingItem, MeetingItemKind } from "../../../foundation/client/records";
import type { MeetingItem, MeetingItemKind } from "../../../foundation/client/records";

export type BoardFilter = "all" | "review" | "open";
export const kindOrder: readonly MeetingItemKind[] = ["decision", "action", "question"];

const matches: Record<BoardFilter, (item: MeetingItem) => boolean> = {
  all: () => true,
  review: (item) => !item.reviewed,
  open: (item) => item.kind === "action" && !item.done,
};

export function boardCounts(items: readonly MeetingItem[]): Record<BoardFilter, number> {
  return { all: items.length, review: items.filter(matches.review).length, open: items.filter(matches.open).length };
}

/** The filtered items by kind, in board order, leaving out empty groups. */
export function boardGroups(items: readonly MeetingItem[], filter: BoardFilter) {
  const shown = items.filter(matches[filter]);
  return kindOrder
    .map((kind) => ({ kind, items: shown.filter((item) => item.kind === kind) }))
    .filter((group) => group.items.length > 0);
}

export function newMeetingItem(sessionId: string, id: string = crypto.randomUUID()): MeetingItem {
  return { id, sessionId, kind: "action", text: "", owner: "", dueDate: "", done: false, reviewed: false, references: [], updatedAt: 0 };
}

/** Form limits count characters; the core checks bytes on its side. */
export const itemLimits = { text: 2000, owner: 150, dueDate: 100 } as const;
export const clip = (text: string, limit: number) => Array.from(text).slice(0, limit).join("");
