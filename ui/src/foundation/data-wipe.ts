// What each store forgets when the core reports that the user's data was wiped:
// a store registers its own reset when its module loads, so the page clears
// exactly the stores it holds.
const resets: Array<() => void> = [];

/** Registers a reset; the returned function takes it back (a page that unmounts). */
export function onDataWipe(reset: () => void): () => void {
  resets.push(reset);
  return () => {
    const at = resets.indexOf(reset);
    if (at >= 0) resets.splice(at, 1);
  };
}

/** Runs every registered reset in registration order; one that throws does not keep the others from running. */
export function runDataWipeResets(): void {
  const failures: unknown[] = [];
  for (const reset of resets) {
    try {
      reset();
    } catch (e) {
      failures.push(e);
    }
  }
  if (failures.length > 0) throw failures[0];
}
