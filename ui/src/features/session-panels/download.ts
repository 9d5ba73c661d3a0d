// A local model download's shown progress.

/** Whole percent, capped at 100; null while the total is unknown. */
export function downloadPercent(downloaded: number, total: number | undefined): number | null {
  if (!total || total <= 0) return null;
  return Math.min(100, Math.round((downloaded / total) * 100));
}
