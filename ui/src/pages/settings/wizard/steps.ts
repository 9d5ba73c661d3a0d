// The wizard's steps: access, key, audio, profile.
export type WizardStep = 1 | 2 | 3 | 4;

const steps: readonly WizardStep[] = [1, 2, 3, 4];

/** The next step, or null when the step is the last one (completion follows). */
export function stepAfter(step: WizardStep): WizardStep | null {
  return steps.find((s) => s > step) ?? null;
}

/** One step back; managed access goes back from the audio step to the account screen. */
export function stepBefore(step: WizardStep, managed: boolean): { step: WizardStep; managedFlow: boolean } {
  if (managed && step >= 3) {
    const before = steps.filter((s) => s < step && s !== 2);
    const target = before[before.length - 1] ?? 1;
    return { step: target, managedFlow: target === 1 };
  }
  const before = steps.filter((s) => s < step);
  return { step: before[before.length - 1] ?? 1, managedFlow: false };
}
