// The signed-in account's support tickets, shared by the tab, the floating
// button and the notification inbox. Answers for another owner, or for a list
// that was invalidated meanwhile, are dropped; list loads share one request.
import { supportList } from "../../foundation/client/commands";
import type { SupportTicket } from "../../foundation/client/records";
import { createStore } from "../../foundation/store/store";
import { pushNotice, switchOwner } from "../inbox/inbox";
import { onDataWipe } from "../../foundation/data-wipe";

export interface SupportStoreState {
  owner: string;
  tickets: SupportTicket[];
  selectedTicketId: string | null;
  version: number;
}

export const support = createStore<SupportStoreState>({ owner: "", tickets: [], selectedTicketId: null, version: 0 });

let inFlight: Promise<void> | null = null;

export const isOpenTicket = (ticket: SupportTicket) => ticket.status !== "resolved" && ticket.status !== "cancelled";

export function clearSupport(): void {
  inFlight = null;
  support.setState((s) => ({ owner: "", tickets: [], selectedTicketId: null, version: s.version + 1 }));
}
onDataWipe(clearSupport);

/** Every ticket with unread messages becomes one inbox notice per change of the ticket. */
function collectNotices(owner: string, tickets: SupportTicket[]): void {
  switchOwner(owner);
  for (const t of tickets) {
    if (t.unread > 0) pushNotice(owner, { id: `support:${t.id}:${t.updatedAt}`, kind: "support", reference: t.id, at: Date.parse(t.updatedAt) || Date.now() });
  }
}

export function loadSupport(owner: string): Promise<void> {
  if (owner !== support.getState().owner) {
    inFlight = null;
    support.setState((s) => ({ owner, tickets: [], version: s.version + 1 }));
  }
  if (inFlight) return inFlight;
  const { version } = support.getState();
  const request: Promise<void> = supportList()
    .then((list) => {
      const state = support.getState();
      if (state.owner !== owner || state.version !== version) return;
      const tickets = list;
      support.setState({ tickets });
      collectNotices(owner, tickets);
    })
    .finally(() => {
      if (inFlight === request) inFlight = null;
    });
  inFlight = request;
  return request;
}

/** Opens a ticket from outside the tab (a notification). */
export const selectSupportTicket = (id: string | null) => support.setState({ selectedTicketId: id });
