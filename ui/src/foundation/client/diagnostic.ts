// A note for whoever reads the page's console; no behaviour depends on it.
export function diagnostic(message: string): void {
  console.warn(`[parlune] ${message}`);
}
