// The consent record of the signed-in account and the last community share's
// outcome, shared by every element of the page. Only the newest load or save
// may change it; a new account empties it before its own record arrives.
import { privacyGet, privacySave } from "../../foundation/client/commands";
import { listenForPage } from "../../foundation/client/events";
import type { AccountStatus } from "../../foundation/client/records";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { currentLocale } from "../../foundation/i18n/locale-store";
import { createStore } from "../../foundation/store/store";
import { onDataWipe } from "../../foundation/data-wipe";
import type { PrivacyState } from "../../foundation/client/records";

export const policyVersion = "2026-11-03";

export type { PrivacyState };

export interface ShareResult {
  sessionId: string;
  saved: boolean;
  failed: boolean;
}

export interface PrivacyStoreState {
  key: string;
  value: PrivacyState | null;
  shareResult: ShareResult | null;
  error: string;
  loading: boolean;
}

const empty: PrivacyStoreState = { key: "", value: null, shareResult: null, error: "", loading: false };
export const privacy = createStore<PrivacyStoreState>(empty);

/** The account's key: its address, "account" without one, empty while nobody is signed in. */
export const privacyKey = (status: AccountStatus | null): string => (status?.signedIn ? status.email || "account" : "");

let latest = 0;

function asPrivacyState(value: unknown): PrivacyState {
  const record = (value ?? {}) as Record<string, unknown>;
  return {
    version: String(record.version ?? ""),
    accepted: record.accepted === true,
    sharing: record.sharing === true,
    sharedCount: typeof record.sharedCount === "number" ? record.sharedCount : 0,
    sharingSince: typeof record.sharingSince === "string" ? record.sharingSince : null,
  };
}

async function request(call: () => Promise<unknown>, start: Partial<PrivacyStoreState>, rethrow: boolean): Promise<void> {
  const sequence = ++latest;
  const isLatest = () => sequence === latest;
  privacy.setState({ ...start, loading: true, error: "" });
  try {
    const value = asPrivacyState(await call());
    if (isLatest()) privacy.setState({ value });
  } catch (error) {
    if (isLatest()) privacy.setState({ error: scrubbedErrorText(error) });
    if (rethrow) throw error;
  } finally {
    if (isLatest()) privacy.setState({ loading: false });
  }
}

export function loadPrivacy(key: string = privacy.getState().key): Promise<void> {
  const changed = key !== privacy.getState().key;
  return request(privacyGet, changed ? { key, value: null, shareResult: null } : { key }, false);
}

export function savePrivacy(sharing: boolean): Promise<void> {
  return request(() => privacySave(policyVersion, currentLocale(), sharing), {}, true);
}

/** After a data wipe, and when nobody is signed in any more. */
export function resetPrivacy(): void {
  latest += 1;
  privacy.setState(empty, true);
}
onDataWipe(resetPrivacy);

listenForPage("privacy-changed", () => {
  if (privacy.getState().key) loadPrivacy().catch(() => {});
});
listenForPage("community-share-finished", (payload) => {
  privacy.setState({ shareResult: payload });
  if (payload.saved && privacy.getState().key) loadPrivacy().catch(() => {});
});
