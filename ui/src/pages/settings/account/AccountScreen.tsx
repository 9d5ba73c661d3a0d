// The account section: the service's availability, the sign-in card (Google or
// an e-mailed code), or the signed-in identity with the access switch.
import { Loader2, RefreshCw } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { accountGoogleCancel } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { account, loadAccount, logoutAccount, sendAccountEmail, signInWithGoogle, verifyAccount } from "../../../foundation/stores/account";
import { BrandMark } from "../../../shell/BrandMark";
import { SectionHeader } from "../frame/SectionHeader";
import { useResendCountdown } from "./countdown";
import { Notice } from "../../../foundation/controls/notice/Notice";

export function AccountScreen({ embedded = false }: { embedded?: boolean }) {
  const t = useTranslator();
  const { status, busy, error, notice } = useStore(account, (s) => s);
  const desktop = insideDesktop();
  const countdown = useResendCountdown(status);
  const [register, setRegister] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [email, setEmail] = useState("");
  const [waiting, setWaiting] = useState(false);
  const [switchError, setSwitchError] = useState("");

  useEffect(() => {
    if (desktop) loadAccount().catch(() => {});
  }, [desktop]);

  const available = desktop && status?.configured === true;
  const signedIn = available && status?.signedIn === true;

  async function google(): Promise<void> {
    setWaiting(true);
    try {
      await signInWithGoogle();
    } finally {
      setWaiting(false);
    }
  }

  function cancelGoogle(): void {
    accountGoogleCancel().catch((e: unknown) => account.setState({ error: scrubbedErrorText(e) }));
  }

  function sendCode(event: FormEvent): void {
    event.preventDefault();
    sendAccountEmail(email, register).catch(() => {});
  }

  return (
    <section className="settings-section account-screen" data-guide="account">
      {!embedded && (
        <div className="account-heading">
          <SectionHeader eyebrow="AKUN" title="Akun Parlune" text="Masuk untuk memakai layanan AI Parlune tanpa kunci API sendiri." />
          {signedIn && (
            <button type="button" className="icon-button" aria-label={t("Muat ulang status akun")} title={t("Muat ulang status akun")}
              disabled={busy} onClick={() => loadAccount().catch(() => {})}>
              <RefreshCw size={16} aria-hidden="true" className={busy ? "spin" : undefined} />
            </button>
          )}
        </div>
      )}

      {!available && (
        <div className="panel account-unavailable">
          <h3>{t(busy ? "Memeriksa layanan…" : "Akun belum tersedia")}</h3>
          <p className="setting-hint">
            {t(desktop ? "Layanan akun belum diaktifkan. Hubungi dukungan Parlune." : "Buka aplikasi desktop untuk mengakses akun.")}
          </p>
          {desktop && (
            <button type="button" className="button button-secondary" disabled={busy} onClick={() => loadAccount().catch(() => {})}>
              {t("Periksa lagi")}
            </button>
          )}
        </div>
      )}

      {available && !signedIn && status && (
        <div className="panel account-card">
          <div className="range-toggle account-switch" role="group" aria-label={t("Akses akun")}>
            <button type="button" aria-pressed={!register} disabled={busy} onClick={() => setRegister(false)}>{t("Masuk")}</button>
            <button type="button" aria-pressed={register} disabled={busy} onClick={() => setRegister(true)}>{t("Daftar")}</button>
          </div>
          <div className="account-card-title">
            <BrandMark size={42} />
            <h3>{t(register ? "Buat akun Parlune" : "Masuk ke Parlune")}</h3>
            <p className="setting-hint">{t("Satu akun untuk seluruh sesi Anda.")}</p>
          </div>
          <button type="button" className="button button-secondary account-google" disabled={busy} onClick={() => google().catch(() => {})}>
            {waiting ? <Loader2 size={16} aria-hidden="true" className="spin" /> : <span className="google-mark" aria-hidden="true">G</span>}
            {t(waiting ? "Menunggu browser…" : "Lanjutkan dengan Google")}
          </button>
          {waiting && (
            <button type="button" className="button button-quiet" onClick={cancelGoogle}>{t("Batalkan login")}</button>
          )}
          {!waiting && (
            <button type="button" className="button button-quiet" aria-expanded={formOpen || status.verificationEmail !== null}
              onClick={() => setFormOpen(!formOpen)}>
              {t("Gunakan email")}
            </button>
          )}
          {(formOpen || status.verificationEmail !== null) && (
            <form className="account-email-form" onSubmit={sendCode}>
              <label htmlFor="account-email">{t("Email")}</label>
              <input id="account-email" type="email" required maxLength={254} autoComplete="email" disabled={busy}
                placeholder={t("nama@contoh.com")} value={email} onChange={(e) => setEmail(e.target.value)} />
              <button type="submit" className="button button-primary" disabled={busy || email.trim() === "" || countdown > 0}>
                {countdown > 0 ? `${countdown}s` : t("Kirim kode")}
              </button>
            </form>
          )}
          {status.verificationEmail !== null && (
            <div className="account-pending">
              <p>{t("Kode untuk")} <strong>{status.verificationEmail}</strong></p>
              <button type="button" className="button button-primary" disabled={busy} onClick={() => verifyAccount().catch(() => {})}>
                {t("Masukkan kode")}
              </button>
            </div>
          )}
        </div>
      )}

      {signedIn && status && (
        <>
          <div className="panel account-identity">
            <span className="account-avatar" aria-hidden="true">{status.email?.slice(0, 1).toUpperCase()}</span>
            <div>
              <p className="section-eyebrow">{t("AKUN TERVERIFIKASI")}</p>
              <h3>{status.email}</h3>
            </div>
          </div>
          {embedded ? (
            <p className="setting-hint">{t("Akun terhubung. Lanjutkan persiapan.")}</p>
          ) : (
            <AccessSwitch busy={busy} onError={setSwitchError} />
          )}
        </>
      )}

      {notice && <Notice className="notice notice-success" role="status">{t(notice)}</Notice>}
      {(error || switchError) && (
        <div className="notice notice-error" role="alert">
          <p>{error || switchError}</p>
          {desktop && !signedIn && (
            <button type="button" className="button button-quiet" disabled={busy} onClick={() => logoutAccount().catch(() => {})}>
              {t("Hapus sesi perangkat")}
            </button>
          )}
        </div>
      )}
    </section>
  );
}

function AccessSwitch({ busy, onError }: { busy: boolean; onError: (text: string) => void }) {
  const t = useTranslator();
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  const running = useStore(liveSession, sessionBusy);

  function toggle(): void {
    onError("");
    saveAssistantConfig({ accessMode: managed ? "ownKey" : "managedPreview" }).catch((e: unknown) => onError(scrubbedErrorText(e)));
  }

  return (
    <div className="panel account-access">
      <h3>{t("Akses akun")}</h3>
      <button type="button" className="button button-secondary" disabled={busy || running} onClick={toggle}>
        {t(managed ? "API sendiri" : "Akun Parlune")}
      </button>
    </div>
  );
}
