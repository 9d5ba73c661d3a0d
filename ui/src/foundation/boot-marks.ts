// Marks a step of the page's start, once per load, as "parlune:<step>": the
// start-up benchmark reads every such mark as the profile of the boot.
const made = new Set<string>();

export function markBootStep(step: string): void {
  if (made.has(step)) return;
  made.add(step);
  performance.mark(`parlune:${step}`);
}
