// Short notices per owner (the signed-in account or the device), kept in local
// storage so that read marks survive restarts; newest first, at most 60.
import { createStore } from "../../foundation/store/store";
import { readJson, removeKey, writeJson } from "../../foundation/storage";

export type InboxKind = "support" | "reminder" | "update" | "recovery";

export interface InboxNotice {
  id: string;
  kind: InboxKind;
  reference: string;
  at: number;
  read: boolean;
}

const storagePrefix = "parlune_notifications_v1:";
const maxNotices = 60;
const dayMs = 86_400_000;
const kinds: readonly string[] = ["support", "reminder", "update", "recovery"];

export const inbox = createStore<{ owner: string; items: InboxNotice[] }>({ owner: "", items: [] });

const keyOf = (owner: string) => storagePrefix + encodeURIComponent(owner);

function validNotice(value: unknown, now: number): value is InboxNotice {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v.id === "string" && v.id.length < 256 &&
    typeof v.kind === "string" && kinds.includes(v.kind) &&
    typeof v.reference === "string" && v.reference.length < 256 &&
    typeof v.at === "number" && Number.isFinite(v.at) && v.at >= 0 && v.at <= now + dayMs &&
    typeof v.read === "boolean"
  );
}

export function loadNotices(owner: string, now = Date.now()): InboxNotice[] {
  const stored = readJson(keyOf(owner));
  if (!Array.isArray(stored)) return [];
  return stored.filter((n): n is InboxNotice => validNotice(n, now)).slice(0, maxNotices);
}

const save = (owner: string, items: InboxNotice[]) => writeJson(keyOf(owner), items);

export function switchOwner(owner: string): void {
  if (owner === inbox.getState().owner) return;
  inbox.setState({ owner, items: loadNotices(owner) });
}

export function pushNotice(owner: string, notice: Omit<InboxNotice, "read">): void {
  const { owner: current, items } = inbox.getState();
  if (owner !== current || items.some((n) => n.id === notice.id)) return;
  if (items.length >= maxNotices && notice.at <= items[items.length - 1].at) return;
  const next = [...items, { ...notice, read: false }].sort((a, b) => b.at - a.at).slice(0, maxNotices);
  save(owner, next);
  inbox.setState({ items: next });
}

export function markRead(id?: string): void {
  const { owner, items } = inbox.getState();
  if (!items.some((n) => !n.read && (id === undefined || n.id === id))) return;
  const next = items.map((n) => (id === undefined || n.id === id ? { ...n, read: true } : n));
  save(owner, next);
  inbox.setState({ items: next });
}

/** After a data wipe: no stored list and an empty store. Both pages run it, the inbox shown or not. */
export function clearInbox(): void {
  try {
    for (const key of Object.keys(window.localStorage)) if (key.startsWith(storagePrefix)) removeKey(key);
  } catch {
    // Unavailable storage holds nothing to remove.
  }
  inbox.setState({ owner: "", items: [] });
}
