// Consent to processing, saving of transcripts, history retention, and the
// deletion of all data on this device.
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { dataWipe, preferencesGet } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { Select } from "../../../foundation/controls/select/Select";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../../foundation/stores/assistant-config";
import { Switch } from "../../../foundation/components/Switch";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { wipeOutcome } from "./wipe-outcome";
import { SectionHeader, SectionNotice } from "../frame/SectionHeader";
import { confirmationWord, retentionChoices, savePrivacyChoices, type PrivacyChoices } from "./privacy-form";
import { PrivacyPanel } from "../../../features/privacy/PrivacyPanel";

function SwitchRow({ title, hint, checked, onChange }: { title: string; hint: string; checked: boolean; onChange: (on: boolean) => void }) {
  const t = useTranslator();
  return (
    <div className="setting-row">
      <div>
        <div className="setting-title">{t(title)}</div>
        <div className="setting-hint">{t(hint)}</div>
      </div>
      <Switch aria-label={t(title)} checked={checked} onChange={(e) => onChange(e.target.checked)} />
    </div>
  );
}

const choicesOf = ({ consentAccepted, saveTranscripts, retentionDays }: PrivacyChoices): PrivacyChoices => ({ consentAccepted, saveTranscripts, retentionDays });

export function PrivacySection() {
  const t = useTranslator();
  const { locale } = useLocale();
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  const [form, setForm] = useState<PrivacyChoices | null>(null);
  const { busy: saving, error, setError, notice: success, setNotice: setSuccess, run } = useBusyAction();
  const { busy: wiping, run: runWipe } = useBusyAction(setError);
  const [word, setWord] = useState("");

  const reload = () => preferencesGet().then((prefs) => setForm(choicesOf(prefs)));

  const wiped = useStore(wipeOutcome, (s) => s.text);

  useEffect(() => {
    wipeOutcome.setState({ text: "" });
    if (insideDesktop()) reload().catch((e: unknown) => setError(scrubbedErrorText(e)));
  }, []);

  async function save(): Promise<void> {
    if (form) await run(async () => setForm(choicesOf(await savePrivacyChoices(form))), t("Preferensi privasi disimpan."));
  }

  async function wipe(): Promise<void> {
    setError("");
    setSuccess("");
    await runWipe(async () => {
      await dataWipe();
      // The wipe's clean-up has most likely replaced this section by the wizard already.
      wipeOutcome.setState({ text: t("Data dan koneksi aplikasi dihapus.") });
      setWord("");
      await reload();
    });
  }

  const patch = (change: Partial<PrivacyChoices>) => setForm((f) => (f ? { ...f, ...change } : f));
  const wordMatches = word === confirmationWord(locale);

  return (
    <section className="settings-section" data-guide="privacy">
      <SectionHeader eyebrow="PRIVASI & DATA" title="Anda yang memegang kendali." text="Tentukan apa yang disimpan dan pahami apa yang dikirim." />
      <SectionNotice error={error} success={success || wiped} />
      <PrivacyPanel />
      <div className="panel">
        <h3>{t("Pemrosesan audio")}</h3>
        <p className="setting-hint">
          {managed
            ? t("Layanan Parlune menerima audio untuk transkripsi. Profil, referensi terpilih dan transkrip dikirim saat meminta AI. Audio, gambar layar dan dokumen asli tidak ditulis ke disk.")
            : t("Mesin online mengirim audio untuk transkripsi; mesin lokal memproses audio di perangkat. Konteks profil, referensi terpilih dan transkrip dikirim saat meminta jawaban AI. Audio, tangkapan layar, dan berkas CV asli tidak ditulis ke disk oleh aplikasi.")}
        </p>
        <details className="help-details">
          <summary>{t("Referensi & riset web")}</summary>
          <p>{t("Teks referensi yang disimpan berada di perangkat. Hanya referensi sesi terpilih yang dikirim untuk AI. Riset web mengirim nama, lokasi dan website perusahaan saat diminta; tidak menyertakan profil atau CV.")}</p>
        </details>
      </div>
      <div className="panel">
        {!form && insideDesktop() && !error && <p className="setting-hint">{t("Memuat preferensi…")}</p>}
        {form && (
          <>
            <SwitchRow title="Saya memahami dan mengizinkan pemrosesan ini" hint="Pastikan peserta percakapan memberi izin jika diperlukan."
              checked={form.consentAccepted} onChange={(on) => patch({ consentAccepted: on })} />
            <SwitchRow title="Simpan transkrip dan jawaban" hint="Berlaku untuk sesi baru. Profil dan metadata sesi tetap disimpan."
              checked={form.saveTranscripts} onChange={(on) => patch({ saveTranscripts: on })} />
            <div className="setting-row">
              <div>
                <div className="setting-title">{t("Retensi riwayat")}</div>
                <div className="setting-hint">{t("Riwayat lama dibersihkan saat memulai sesi.")}</div>
              </div>
              <Select aria-label={t("Retensi riwayat")} value={String(form.retentionDays)} onChange={(e) => patch({ retentionDays: Number(e.target.value) })}>
                {retentionChoices.map((days) => (
                  <option key={days} value={String(days)}>{`${days} ${t("hari")}`}</option>
                ))}
              </Select>
            </div>
            <button type="button" className="button button-primary" disabled={saving} onClick={() => void save()}>
              {saving ? "…" : t("Simpan preferensi")}
            </button>
          </>
        )}
      </div>
      <div className="panel danger-panel">
        <h3>{t("Hapus data di perangkat ini")}</h3>
        <p className="setting-hint">{t("Menghapus profil, referensi, naskah, rencana, perusahaan, pengingat, preset, riwayat, preferensi, dan sesi akun di perangkat. Kiriman transkrip di server dikelola terpisah melalui Hapus kiriman. Tidak dapat dibatalkan.")}</p>
        <label className="field">
          <span>{t("Ketik HAPUS untuk melanjutkan")}</span>
          <input autoComplete="off" value={word} onChange={(e) => setWord(e.target.value)} />
        </label>
        <button type="button" className="button button-danger" disabled={!wordMatches || wiping || saving} onClick={() => void wipe()}>
          {t("Hapus data perangkat")}
        </button>
      </div>
    </section>
  );
}
