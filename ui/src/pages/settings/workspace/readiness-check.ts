// Runs the launcher's readiness check one at a time: a trigger during a check
// makes exactly one more check run right after it.
export function singleCheck(check: () => Promise<void>, onBusy: (busy: boolean) => void) {
  let running = false;
  let again = false;
  let stopped = false;

  async function loop(): Promise<void> {
    running = true;
    onBusy(true);
    do {
      again = false;
      await check().catch(() => {});
    } while (again && !stopped);
    running = false;
    if (!stopped) onBusy(false);
  }

  return {
    trigger(): void {
      if (stopped) return;
      if (running) again = true;
      else void loop();
    },
    stop(): void {
      stopped = true;
    },
  };
}
