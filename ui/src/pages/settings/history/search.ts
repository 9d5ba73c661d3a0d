// Search sequencing of the history list: a quiet period after the last change,
// replies of superseded searches dropped, later pages appended without repeats.
import type { HistoryQuery } from "../../../foundation/client/records";

export type { HistoryQuery };

export const searchDelayMs = 220;
export const searchPageSize = 100;

/** Runs `search` once the query has stayed unchanged for the delay; only the latest reply arrives. */
export function createSearchSequencer<R>(
  search: (query: HistoryQuery) => Promise<R>,
  onReply: (reply: R, query: HistoryQuery) => void,
  onFailure: (failure: unknown) => void,
  delayMs = searchDelayMs,
) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let generation = 0;
  return {
    request(query: HistoryQuery) {
      const mine = ++generation;
      clearTimeout(timer);
      timer = setTimeout(() => {
        search(query).then(
          (reply) => { if (mine === generation) onReply(reply, query); },
          (failure: unknown) => { if (mine === generation) onFailure(failure); },
        );
      }, delayMs);
    },
    cancel() {
      generation++;
      clearTimeout(timer);
    },
  };
}

/** At offset 0 the page replaces the list; later pages follow the entries they do not repeat. */
export function mergePage<T>(shown: readonly T[], page: readonly T[], offset: number, key: (entry: T) => string): T[] {
  if (offset === 0) return [...page];
  const fresh = new Set(page.map(key));
  return [...shown.filter((entry) => !fresh.has(key(entry))), ...page];
}

export const hasMore = (page: readonly unknown[]) => page.length === searchPageSize;

export const messagePageSize = 100;
export const pageCount = (messages: number) => Math.max(1, Math.ceil(messages / messagePageSize));

/** The divider's width: the keyboard steps within 180–480, a drag also within half the container. */
export const listWidthBounds = { min: 180, max: 480, step: 20, start: 280 } as const;
export function clampListWidth(width: number, containerWidth?: number): number {
  const max = containerWidth === undefined ? listWidthBounds.max : Math.min(listWidthBounds.max, containerWidth / 2);
  return Math.max(listWidthBounds.min, Math.min(max, width));
}
