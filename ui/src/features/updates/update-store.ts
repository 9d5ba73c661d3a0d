// The page's update store: the core's last status, whether the dialog is open,
// the last failed command's text, and whether the automatic notice is still
// wanted in this page's life. The core decides whether the notice is due.
import { version as pageVersion } from "../../../package.json";
import { insideDesktop } from "../../foundation/bridge/desktop";
import {
  updatesCancel, updatesCheck, updatesClaimNotice, updatesDismissNotice, updatesInstall, updatesStatus,
} from "../../foundation/client/commands";
import { listen } from "../../foundation/client/events";
import type { UpdatePhase, UpdateStatus } from "../../foundation/client/records";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { createStore } from "../../foundation/store/store";

export interface UpdateStoreState {
  status: UpdateStatus | null;
  open: boolean;
  error: string;
  noticeSuppressed: boolean;
}

export const updates = createStore<UpdateStoreState>({ status: null, open: false, error: "", noticeSuppressed: false });

/** The version the page was built with, shown while the core has not answered. */
export const builtVersion = pageVersion;

const busyPhases: readonly UpdatePhase[] = ["checking", "waiting", "downloading", "installing"];

export const updatePhase = (s: UpdateStoreState = updates.getState()): UpdatePhase => s.status?.phase ?? "idle";
export const updateBusy = (s: UpdateStoreState = updates.getState()) => busyPhases.includes(updatePhase(s));
export const updateInstallable = (s: UpdateStoreState = updates.getState()) =>
  s.status?.availableVersion != null && (updatePhase(s) === "available" || updatePhase(s) === "error");

async function runAction<T>(call: () => Promise<T>, onResult?: (result: T) => void): Promise<void> {
  updates.setState({ error: "" });
  try {
    const result = await call();
    onResult?.(result);
  } catch (error) {
    updates.setState({ error: scrubbedErrorText(error) });
  }
}

let started = false;

/** Follows the core's status for the page's life; an event beats a late first answer. */
export async function startUpdates(): Promise<void> {
  if (started || !insideDesktop()) return;
  started = true;
  let eventArrived = false;
  try {
    await listen("parlune-update", (event) => {
      eventArrived = true;
      updates.setState({ status: event.payload });
    });
  } catch {
    // Without the subscription the store keeps what the commands return.
  }
  try {
    const status = await updatesStatus();
    if (!eventArrived) updates.setState({ status });
  } catch {
    // The status request's failure is ignored.
  }
}

export function suppressNotice(): void {
  updates.setState({ noticeSuppressed: true });
  if (insideDesktop()) updatesDismissNotice().catch(() => {});
}

export async function maybeShowNotice(): Promise<void> {
  if (updates.getState().noticeSuppressed || !insideDesktop()) return;
  try {
    const claimed = await updatesClaimNotice();
    if (claimed === true && !updates.getState().noticeSuppressed) updates.setState({ open: true });
  } catch {
    // A failed claim shows nothing.
  }
}

export const checkForUpdate = () => runAction(updatesCheck, (status) => updates.setState({ status }));

export function openUpdateDialog(): void {
  suppressNotice();
  updates.setState({ open: true, error: "" });
  const phase = updatePhase();
  if (insideDesktop() && (phase === "idle" || phase === "error")) void checkForUpdate();
}

export function closeUpdateDialog(): void {
  suppressNotice();
  updates.setState({ open: false });
}

export const installUpdate = () => runAction(updatesInstall);
export const cancelUpdate = () => runAction(updatesCancel);

/** The notification list's entry while a release is offered, waiting or downloading. */
export function updateNotice(status: UpdateStatus | null, now = Date.now()) {
  const version = status?.availableVersion;
  if (!version || !["available", "waiting", "downloading"].includes(status.phase)) return null;
  return { id: `update:${version}`, kind: "update" as const, reference: version, at: now };
}

/** For tests: a fresh page life. */
export function resetUpdates(): void {
  started = false;
  updates.setState({ status: null, open: false, error: "", noticeSuppressed: false });
}
