// The sign-in state and the sign-in actions; only the latest action may change the store.
import { insideDesktop } from "../bridge/desktop";
import { accountEmail, accountGoogle, accountLogout, accountStatus, accountVerify } from "../client/commands";
import { listenForPage } from "../client/events";
import { unlessNotOffered } from "../client/not-offered";
import type { AccountStatus } from "../client/records";
import { windowLabel } from "../client/window";
import { scrubbedErrorText } from "../i18n/error-text";
import { createStore } from "../store/store";

export interface AccountState {
  status: AccountStatus | null;
  busy: boolean;
  error: string;
  notice: string;
}

export const account = createStore<AccountState>({ status: null, busy: false, error: "", notice: "" });

let latestRequest = 0;

function signedOut(previous: AccountStatus | null): AccountStatus {
  return { configured: previous?.configured ?? true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 };
}

function isSignInGone(error: unknown): boolean {
  const code = typeof error === "object" && error !== null ? (error as { code?: unknown }).code : undefined;
  return code === "Rejected" || code === "SignedOut";
}

async function run<T>(call: () => Promise<T>, onSuccess: (result: T) => Partial<AccountState>): Promise<void> {
  const request = ++latestRequest;
  const isLatest = () => request === latestRequest;
  account.setState({ busy: true, error: "", notice: "" });
  try {
    const result = await call();
    if (isLatest()) account.setState(onSuccess(result));
  } catch (error) {
    if (isLatest()) {
      account.setState((s) => ({ ...(isSignInGone(error) ? { status: signedOut(s.status) } : {}), error: scrubbedErrorText(error) }));
    }
  } finally {
    if (isLatest()) account.setState({ busy: false });
  }
}

// A core without accounts reads as "Account unavailable", not as a failure.
const unavailable: AccountStatus = { configured: false, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 };

export async function loadAccount(): Promise<void> {
  if (!insideDesktop()) return;
  await run(() => unlessNotOffered("account_status", accountStatus(), unavailable), (status) => ({ status }));
}

export const sendAccountEmail = (email: string, createAccount: boolean) =>
  run(() => accountEmail(email, createAccount), (status) => ({
    status,
    notice: "Jika email dapat digunakan, kode verifikasi akan dikirim. Periksa inbox atau spam.",
  }));

export const verifyAccount = () => run(accountVerify, (status) => ({ status, notice: "Email terverifikasi." }));

export const signInWithGoogle = () => run(accountGoogle, (status) => ({ status }));

export const logoutAccount = () =>
  run(accountLogout, (confirmed) => ({
    status: signedOut(account.getState().status),
    notice: confirmed === true ? "Anda sudah keluar." : "Sesi di perangkat dihapus. Pencabutan sesi di server belum terkonfirmasi.",
  }));

// The window that changed the account already took the command's result.
listenForPage("account-changed", (changedBy) => {
  if (changedBy !== windowLabel()) loadAccount().catch(() => {});
});
