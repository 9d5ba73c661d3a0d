// Acceptance of the terms, with the optional choice to share transcripts. As a
// gate its secondary button leaves (signs out or quits); embedded it returns.
import { Shield } from "lucide-react";
import { useState } from "react";
import { appExit } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { account, logoutAccount } from "../../foundation/stores/account";
import { LegalLinks } from "./LegalLinks";
import "./privacy.css";
import { loadPrivacy, privacy, savePrivacy } from "./privacy-store";

const summary = [
  "Audio ditangkap saat sesi berjalan. Mikrofon hanya digunakan jika diaktifkan.",
  "Fitur online mengirim data yang diperlukan untuk transkripsi dan jawaban AI.",
  "Riwayat dapat disimpan di perangkat. Berbagi transkrip merupakan pilihan terpisah.",
];

export function ConsentScreen({ onComplete }: { onComplete?: () => void }) {
  const t = useTranslator();
  const { value, loading, error: storeError } = useStore(privacy, (s) => s);
  const { status, busy } = useStore(account, (s) => s);
  const signedIn = status?.signedIn === true;
  const [agreed, setAgreed] = useState(false);
  const [share, setShare] = useState(false);
  const [error, setError] = useState("");
  const boxesDisabled = loading || !value;

  async function leave(): Promise<void> {
    setError("");
    try {
      if (onComplete) {
        onComplete();
      } else if (signedIn) {
        await logoutAccount();
        const failure = account.getState().error;
        if (failure) setError(failure);
      } else {
        await appExit();
      }
    } catch (e) {
      setError(scrubbedErrorText(e));
    }
  }

  async function proceed(): Promise<void> {
    try {
      await savePrivacy(signedIn && share);
      onComplete?.();
    } catch {
      // Shown through the store's error.
    }
  }

  const shown = storeError || error;
  const secondary = onComplete ? "Kembali" : signedIn ? "Keluar akun" : "Keluar aplikasi";
  return (
    <div className="consent-screen">
      <header className="consent-head">
        <img src="/brand/parlune.svg" alt="" width={32} height={32} />
        <span className="brand-name">Parlune</span>
      </header>
      <h1 className="consent-title"><Shield aria-hidden="true" size={20} /> {t("Sebelum menggunakan Parlune")}</h1>
      <p className="setting-hint">{t("Periksa bagaimana percakapan dan data Anda digunakan.")}</p>
      <ul className="consent-summary">
        {summary.map((line) => <li key={line}>{t(line)}</li>)}
      </ul>
      <LegalLinks />
      {shown && (
        <div role="alert" className="notice notice-error">
          {shown} <button type="button" className="button button-quiet button-link" onClick={() => loadPrivacy().catch(() => {})}>{t("Coba lagi")}</button>
        </div>
      )}
      <label className="consent-check">
        <input type="checkbox" checked={agreed} disabled={boxesDisabled} onChange={(e) => setAgreed(e.target.checked)} />
        {t("Saya menyetujui Ketentuan Penggunaan dan telah membaca Kebijakan Privasi.")}
      </label>
      {signedIn && (
        <label className="consent-check">
          <input type="checkbox" checked={share} disabled={boxesDisabled} onChange={(e) => setShare(e.target.checked)} />
          <span>
            {t("Saya mengizinkan transkrip wawancara saya digunakan untuk menyusun bank pertanyaan Parlune.")}
            <small className="setting-hint">{t("Opsional | transkrip mentah dihapus setelah 30 hari. Dapat dimatikan di Pengaturan.")}</small>
          </span>
        </label>
      )}
      <footer className="consent-foot">
        <span className="setting-hint"><Shield aria-hidden="true" size={14} /> {t("Pilihan berbagi tidak membatasi akses fitur.")}</span>
        <button type="button" className="button button-secondary" disabled={loading || busy} onClick={() => void leave()}>{t(secondary)}</button>
        <button type="button" className="button button-primary" disabled={!agreed || loading || busy || !value} onClick={() => void proceed()}>
          {t("Lanjutkan")}
        </button>
      </footer>
    </div>
  );
}
