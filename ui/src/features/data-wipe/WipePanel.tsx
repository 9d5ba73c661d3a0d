// The privacy section's wipe of everything kept on this device, behind a
// typed confirmation word.
import { useState } from "react";
import { dataWipe } from "../../foundation/client/commands";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { loadPreferences } from "../stores/preferences";
import "./data-wipe.css";

export const confirmationWord = (locale: string) => (locale === "id-ID" ? "HAPUS" : "DELETE");

export function WipePanel() {
  const { locale } = useLocale();
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<{ ok: boolean; text: string } | null>(null);
  const wipe = () => {
    setBusy(true);
    setOutcome(null);
    dataWipe()
      .then(() => {
        setTyped("");
        setOutcome({ ok: true, text: pick(locale, "Data dan koneksi aplikasi dihapus.", "App data and connections were deleted.") });
        return loadPreferences();
      })
      .catch((failure: unknown) => setOutcome({ ok: false, text: scrubbedErrorText(failure) }))
      .finally(() => setBusy(false));
  };
  return (
    <section className="wipe-panel">
      <h2>{pick(locale, "Hapus data di perangkat ini", "Delete data on this device")}</h2>
      <p>
        {pick(locale,
          "Menghapus profil, riwayat, rencana interview, pengaturan, latihan, kedua key API dan akun yang masuk di perangkat ini. Model suara lokal tetap tersimpan. Data yang sudah Anda bagikan ke layanan Parlune dihapus lewat halaman akun.",
          "Deletes profiles, history, interview plans, settings, practice, both API keys and the signed-in account on this device. Local speech models stay. Data you shared with the Parlune service is deleted from the account page.")}
      </p>
      <label>
        {pick(locale, `Ketik ${confirmationWord(locale)} untuk mengonfirmasi`, `Type ${confirmationWord(locale)} to confirm`)}
        <input value={typed} onChange={(e) => setTyped(e.target.value)} autoComplete="off" />
      </label>
      <button type="button" className="button button-danger" disabled={busy || typed !== confirmationWord(locale)} onClick={wipe}>
        {pick(locale, "Hapus data perangkat", "Delete device data")}
      </button>
      {outcome && <p className={outcome.ok ? "notice" : "notice notice-error"} role={outcome.ok ? "status" : "alert"}>{outcome.text}</p>}
    </section>
  );
}
