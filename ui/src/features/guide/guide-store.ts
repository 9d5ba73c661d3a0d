// Where the guided tour stands, one store per page. The core keeps the
// progress and orders every window's saves by revision; a page takes only
// progress that is not older than its own and that fits the tours.
import { insideDesktop } from "../../foundation/bridge/desktop";
import { guideGet, guideSave, showOverlay, showSettings } from "../../foundation/client/commands";
import { listenForPage } from "../../foundation/client/events";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { onStorageChange, readJson, writeJson } from "../../foundation/storage";
import { createStore } from "../../foundation/store/store";
import { assistantConfig, isManagedAccess } from "../../foundation/stores/assistant-config";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { assistantModes } from "../session-options/modes";
import { noGuideFocus, setGuideFocus } from "../../foundation/stores/guide-focus";
import { resolvedStep, tourById, type GuideStep, type GuideTour, type ResolvedStep } from "./tours";
import { onDataWipe } from "../../foundation/data-wipe";
import type { GuideProgress } from "../../foundation/client/records";

export type { GuideProgress };

export interface GuideState {
  progress: GuideProgress;
  loaded: boolean;
  busy: boolean;
  error: string;
  viewed: string[];
}

export const viewedToursKey = "mirtoai_guide_viewed_v1";
export const closedProgress = (revision: number): GuideProgress => ({ tourId: null, cursor: 0, skipped: [], revision });

export const invalidStepMessage = "Langkah panduan tidak tersedia. Tutup tur lalu buka kembali.";
export const unknownTourMessage = "Panduan tidak tersedia.";
export const requiredStepMessage = "Langkah ini wajib; gunakan Keluar untuk menghentikan tur.";

/** Stored ids that name no tour are dropped. */
function readViewed(): string[] {
  const stored = readJson(viewedToursKey);
  if (!Array.isArray(stored)) return [];
  return [...new Set(stored.filter((id): id is string => typeof id === "string" && tourById(id) !== undefined))];
}

export const guide = createStore<GuideState>({
  progress: closedProgress(0),
  loaded: !insideDesktop(),
  busy: false,
  error: "",
  viewed: readViewed(),
});

const wholeNumber = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value >= 0;

export function validProgress(value: unknown): value is GuideProgress {
  if (typeof value !== "object" || value === null) return false;
  const p = value as Partial<GuideProgress>;
  if (!wholeNumber(p.revision)) return false;
  if (p.tourId === null) return true;
  const tour = tourById(p.tourId);
  if (!tour || !wholeNumber(p.cursor) || p.cursor >= tour.steps.length || !Array.isArray(p.skipped)) return false;
  return p.skipped.every((i) => wholeNumber(i) && i < tour.steps.length && tour.steps[i].optional);
}

/** An older revision is ignored; progress that does not fit the tours is refused. */
export function acceptProgress(value: unknown): void {
  const revision = (value as Partial<GuideProgress> | null)?.revision;
  if (typeof revision === "number" && revision < guide.getState().progress.revision) return;
  if (!validProgress(value)) {
    guide.setState({ error: invalidStepMessage });
    throw new Error(invalidStepMessage);
  }
  const { tourId, cursor, skipped, revision: accepted } = value;
  guide.setState({ progress: { tourId, cursor: tourId === null ? 0 : cursor, skipped: tourId === null ? [] : [...skipped], revision: accepted }, error: "" });
}

export async function loadGuide(): Promise<void> {
  if (!insideDesktop()) {
    guide.setState({ loaded: true });
    return;
  }
  try {
    acceptProgress(await guideGet());
  } finally {
    guide.setState({ loaded: true });
  }
}

async function save(next: Omit<GuideProgress, "revision">): Promise<void> {
  if (guide.getState().busy) return;
  const revision = guide.getState().progress.revision;
  const progress = { ...next, revision };
  guide.setState({ busy: true, error: "" });
  try {
    acceptProgress(insideDesktop() ? await guideSave(progress) : { ...progress, revision: revision + 1 });
  } catch (failure) {
    const message = guide.getState().error || scrubbedErrorText(failure);
    await loadGuide().catch(() => {});
    guide.setState({ error: message });
    throw failure;
  } finally {
    guide.setState({ busy: false });
  }
}

export function currentTour(state: GuideState = guide.getState()): GuideTour | undefined {
  return tourById(state.progress.tourId);
}

export function currentStep(state: GuideState = guide.getState()): GuideStep | undefined {
  return currentTour(state)?.steps[state.progress.cursor];
}

/** The current step as this page shows it, with the managed-access changes. */
export function currentResolvedStep(state: GuideState = guide.getState()): ResolvedStep | undefined {
  const tour = currentTour(state);
  const step = currentStep(state);
  return tour && step ? resolvedStep(tour, step, isManagedAccess(assistantConfig.getState().config)) : undefined;
}

export function startTour(id: string): Promise<void> {
  if (!tourById(id)) {
    guide.setState({ error: unknownTourMessage });
    return Promise.reject(new Error(unknownTourMessage));
  }
  return save({ tourId: id, cursor: 0, skipped: [] });
}

export function moveTour(delta: number, skip = false): Promise<void> {
  const { progress } = guide.getState();
  const tour = currentTour();
  const step = currentStep();
  if (!tour || !step) return Promise.resolve();
  if (skip && !step.optional) {
    guide.setState({ error: requiredStepMessage });
    return Promise.reject(new Error(requiredStepMessage));
  }
  const cursor = progress.cursor + delta;
  if (cursor < 0 || cursor >= tour.steps.length) return Promise.resolve();
  const others = progress.skipped.filter((i) => i !== progress.cursor);
  const skipped = skip ? [...others, progress.cursor] : delta === 1 ? others : progress.skipped;
  return save({ tourId: tour.id, cursor, skipped });
}

export const closeTour = () => save({ tourId: null, cursor: 0, skipped: [] });

export async function finishTour(): Promise<void> {
  const id = guide.getState().progress.tourId;
  await closeTour();
  if (!id) return;
  const viewed = readViewed();
  if (!viewed.includes(id)) viewed.push(id);
  writeJson(viewedToursKey, viewed);
  guide.setState({ viewed });
}

/** Shows the current step: its settings tab here, and its window in the desktop program. */
export async function openCurrentStep(): Promise<void> {
  const step = currentResolvedStep();
  if (!step) return;
  if (step.surface === "settings" && step.page) setActiveSettingsTab(step.page);
  if (!insideDesktop()) return;
  try {
    await (step.surface === "overlay" ? showOverlay() : showSettings(step.page));
  } catch (failure) {
    guide.setState({ error: scrubbedErrorText(failure) });
  }
}

export async function startAndOpen(id: string): Promise<void> {
  await startTour(id);
  await openCurrentStep();
}

/** After a data wipe: no tour counts as viewed. */
const forgetViewedTours = () => guide.setState({ viewed: [] });
onDataWipe(forgetViewedTours);

// A running tour tells the pages what to show for its step: the workflow
// pickers the group of a tour named after a mode, the profile tab the view the
// step names.
guide.subscribe((state, previous) => {
  if (state.progress === previous.progress) return;
  if (state.progress.tourId === null) {
    setGuideFocus(noGuideFocus);
    return;
  }
  const mode = assistantModes.find((m) => m.mode === state.progress.tourId)?.mode ?? null;
  setGuideFocus({ mode, view: currentStep(state)?.view ?? null });
});

listenForPage("guide-progress", (payload) => {
  try {
    acceptProgress(payload);
  } catch {
    // The refusal is shown in the coach.
  }
});

onStorageChange((key) => {
  if (key === viewedToursKey) guide.setState({ viewed: readViewed() });
});
