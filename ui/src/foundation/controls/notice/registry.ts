// One registry for all notices of a page: a text shows once, however many views show it.
interface Entry {
  notices: string[];
  dismissed: boolean;
}

const entries = new Map<string, Entry>();
const subscribers = new Set<() => void>();
let version = 0;

function changed(): void {
  version += 1;
  for (const notify of [...subscribers]) notify();
}

export const noticeRegistry = {
  version: () => version,
  subscribe(notify: () => void): () => void {
    subscribers.add(notify);
    return () => subscribers.delete(notify);
  },
  join(key: string, notice: string): void {
    const entry = entries.get(key) ?? { notices: [], dismissed: false };
    if (!entry.notices.includes(notice)) entry.notices.push(notice);
    entries.set(key, entry);
    changed();
  },
  leave(key: string, notice: string): void {
    const entry = entries.get(key);
    if (!entry) return;
    entry.notices = entry.notices.filter((n) => n !== notice);
    if (entry.notices.length === 0) entries.delete(key);
    changed();
  },
  dismiss(key: string): void {
    const entry = entries.get(key);
    if (!entry || entry.dismissed) return;
    entry.dismissed = true;
    changed();
  },
  isShown(key: string, notice: string): boolean {
    const entry = entries.get(key);
    if (!entry) return true;
    return !entry.dismissed && entry.notices[0] === notice;
  },
};
