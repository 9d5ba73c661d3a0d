// The wizard's steps: a step whose embedded screen is not built is left out.
import type { SettingsSlots } from "../screens";

export type WizardStep = 1 | 2 | 3 | 4;

const embedded: Partial<Record<WizardStep, keyof SettingsSlots>> = { 3: "audioDevicesPanel", 4: "profileEditor" };

export const offeredSteps = (slots: SettingsSlots): WizardStep[] =>
  ([1, 2, 3, 4] as const).filter((step) => {
    const slot = embedded[step];
    return !slot || slots[slot] !== undefined;
  });

/** The next offered step, or null when the step is the last one (completion follows). */
export function stepAfter(step: WizardStep, offered: WizardStep[]): WizardStep | null {
  return offered.find((s) => s > step) ?? null;
}

/** One step back over the offered steps; managed access goes back from the audio step to the account screen. */
export function stepBefore(step: WizardStep, offered: WizardStep[], managed: boolean): { step: WizardStep; managedFlow: boolean } {
  if (managed && step >= 3) {
    const before = offered.filter((s) => s < step && s !== 2);
    const target = before[before.length - 1] ?? 1;
    return { step: target, managedFlow: target === 1 };
  }
  const before = offered.filter((s) => s < step);
  return { step: before[before.length - 1] ?? 1, managedFlow: false };
}
