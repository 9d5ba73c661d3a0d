// What feeds the notification inbox: fired reminders and sessions a crash cut
// off; each event gets one id, so it becomes one notification. The support
// store adds its tickets with new replies itself; the update store adds its
// source here when it exists.
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { sessionList } from "../../../foundation/client/commands";
import { unlessNotOffered } from "../../../foundation/client/not-offered";
import type { AccountStatus, SessionRecord } from "../../../foundation/client/records";
import { createStore } from "../../../foundation/store/store";
import { pushNotice, switchOwner } from "../../../features/inbox/inbox";
import type { ReminderNotice } from "../../../foundation/components/reminder-notices";

export const ownerKey = (status: AccountStatus | null) =>
  status?.signedIn ? status.email || "account" : "device";

export function collectReminders(owner: string, reminders: ReminderNotice[], now = Date.now()): void {
  switchOwner(owner);
  for (const r of reminders) pushNotice(owner, { id: `reminder:${r.planId}:${r.scheduledAt}`, kind: "reminder", reference: r.planId, at: now });
}

export interface InterruptedSession {
  id: string;
  title: string;
  startedAt: number;
  endedAt: number | null;
}

/** Which stored session the history view opens, and whose banner the user closed; for the page's life. */
export const sessionSelection = createStore<{ selected: string | null; dismissed: string[]; interrupted: InterruptedSession[] }>({
  selected: null,
  dismissed: [],
  interrupted: [],
});

const maxInterrupted = 10;
let fetches = 0;

/** Reports the newest interrupted sessions; an answer of an older fetch is dropped, a failure ignored. */
export async function collectInterrupted(owner: string): Promise<void> {
  if (!insideDesktop()) return;
  const fetch = ++fetches;
  let rows: SessionRecord[];
  try {
    rows = await unlessNotOffered("session_list", sessionList(null), []);
  } catch {
    return;
  }
  if (fetch !== fetches) return;
  const interrupted = rows
    .filter((r) => r.interrupted === true && typeof r.id === "string" && typeof r.startedAt === "number")
    .map((r) => ({ id: r.id as string, title: String(r.title ?? ""), startedAt: r.startedAt as number, endedAt: typeof r.endedAt === "number" ? r.endedAt : null }))
    .sort((a, b) => b.startedAt - a.startedAt)
    .slice(0, maxInterrupted);
  sessionSelection.setState({ interrupted });
  for (const s of interrupted) pushNotice(owner, { id: `recovery:${s.id}`, kind: "recovery", reference: s.id, at: s.endedAt ?? s.startedAt });
}

export const dismissInterrupted = (id: string) =>
  sessionSelection.setState((s) => ({ dismissed: s.dismissed.includes(id) ? s.dismissed : [...s.dismissed, id] }));
