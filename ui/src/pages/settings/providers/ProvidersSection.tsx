// The user's own keys for the two AI services and the answer engine. Keys never
// reach the page: the core asks for them in its own dialog.
import { Info, KeyRound, LoaderCircle, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { openKeyPortal, secretDelete, secretTest } from "../../../foundation/client/commands";
import type { ProviderId } from "../../../foundation/client/records";
import { Select } from "../../../foundation/controls/select/Select";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { configureKey, loadPreferences, patchEngines, preferences } from "../../../foundation/stores/preferences";
import { SectionHeader, SectionNotice } from "../frame/SectionHeader";

const providers: Array<{ id: ProviderId; label: string; tooltip: string }> = [
  { id: "openAi", label: "API utama", tooltip: "api.openai.com: model transkripsi, jawaban, dan Screen Solve." },
  {
    id: "groq",
    label: "API kuota gratis",
    tooltip: "api.groq.com: transkripsi dan jawaban teks. Akun gratis memiliki kuota terbatas; akun berbayar mengikuti tarif layanan. Screen Solve memakai API utama.",
  },
];

export function ProvidersSection() {
  const t = useTranslator();
  const { preferences: prefs, keys } = useStore(preferences, (s) => s);
  const [running, setRunning] = useState<ProviderId | "engine" | null>(null);
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");

  useEffect(() => {
    loadPreferences().catch((e: unknown) => setError(scrubbedErrorText(e)));
  }, []);

  /** An action that answers false did nothing (a closed dialog): no success is told. */
  async function act(who: ProviderId | "engine", action: () => Promise<unknown>, done?: string): Promise<void> {
    setError("");
    setSuccess("");
    setRunning(who);
    try {
      const outcome = await action();
      if (done && outcome !== false) setSuccess(t(done));
    } catch (e) {
      setError(scrubbedErrorText(e));
    } finally {
      setRunning(null);
    }
  }

  const hasKey = (id: ProviderId) => keys.some((k) => k.provider === id && k.hasKey);
  const answerProvider = prefs?.answerProvider ?? "openAi";

  return (
    <section className="settings-section">
      <SectionHeader title="Koneksi AI" />
      <SectionNotice error={error} success={success} />
      <div className="panel">
        <div className="setting-row">
        <div className="setting-title">{t("Mesin jawaban")}</div>
        <Select aria-label={t("Mesin jawaban AI")} value={answerProvider} disabled={!prefs || running !== null}
          onChange={(e) => {
            const next = e.target.value as ProviderId;
            if (prefs) void act("engine", () => patchEngines(prefs.transcriptionEngine, next, prefs.localWhisperModel));
          }}>
          <option value="openAi">{t("API utama")}</option>
          <option value="groq">{t("API kuota gratis")}</option>
        </Select>
        </div>
      </div>
      {providers.map(({ id, label, tooltip }) => {
        const stored = hasKey(id);
        return (
          <div key={id} className="panel provider-panel" data-guide="connections" data-provider={id}>
            <div className="setting-row">
              <div className="setting-title">
                {t(label)}
                <span className="info-tip" title={t(tooltip)} aria-label={t(tooltip)} role="img"><Info size={13} aria-hidden="true" /></span>
                <span className={`state-pill tone-${stored ? "success" : "idle"}`}>{stored ? t("Terhubung") : t("Belum terhubung")}</span>
              </div>
            </div>
            <div className="button-row">
              <button type="button" className="button button-primary" disabled={running !== null}
                onClick={() => void act(id, () => configureKey(id), "Koneksi terverifikasi.")}>
                {running === id ? <LoaderCircle size={15} className="spin" aria-hidden="true" /> : <KeyRound size={15} aria-hidden="true" />}
                {stored ? t("Ganti key") : t("Hubungkan key")}
              </button>
              <button type="button" className="button button-secondary" disabled={running !== null} onClick={() => void act(id, () => openKeyPortal(id))}>
                {t("Dapatkan key")}
              </button>
              {stored && (
                <>
                  <button type="button" className="button button-secondary" disabled={running !== null}
                    onClick={() => void act(id, () => secretTest(id), "Koneksi terverifikasi.")}>
                    {t("Uji koneksi")}
                  </button>
                  <button type="button" className="icon-button" aria-label={t(`Hapus key ${label}`)} disabled={running !== null}
                    onClick={() => void act(id, async () => {
                      await secretDelete(id);
                      await loadPreferences();
                    }, "Key dihapus.")}>
                    <Trash2 size={15} aria-hidden="true" />
                  </button>
                </>
              )}
            </div>
          </div>
        );
      })}
    </section>
  );
}
