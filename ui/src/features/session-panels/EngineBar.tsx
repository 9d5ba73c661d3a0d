// Which service transcribes and which answers. A choice that needs a key the
// user has not stored saves nothing until the key is connected.
import { useEffect, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { configureKey, loadPreferences, patchEngines, preferences } from "../../foundation/stores/preferences";
import { localModelsStatus, openKeyPortal, showSettings } from "../../foundation/client/commands";
import { useAppEvent } from "../../foundation/client/use-app-event";
import type { AppPreferences, LocalWhisperModel, ProviderId, TranscriptionEngine } from "../../foundation/client/records";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, sessionFinalizing } from "../../foundation/stores/live-session";
import type { LocalModelStatus } from "../../foundation/client/records";
import { missingKey, serviceLabel, type EngineChoice } from "./engines";
import { KeyButtons } from "./KeyButtons";
import "./session-panels.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export const localModels: ReadonlyArray<{ id: LocalWhisperModel; label: string }> = [
  { id: "tiny", label: "Ringan" },
  { id: "base", label: "Seimbang" },
  { id: "small", label: "Akurasi tinggi" },
];

/** The local model list, loaded on mount and again whenever the core says it changed. */
export function useLocalModels(onError: (e: unknown) => void): [LocalModelStatus[], () => void] {
  const [models, setModels] = useState<LocalModelStatus[]>([]);
  const reload = () => {
    if (insideDesktop()) localModelsStatus().then(setModels, onError);
  };
  useEffect(reload, []);
  useAppEvent("local-models-changed", reload);
  return [models, reload];
}

export function EngineBar() {
  const t = useTranslator();
  const { preferences: prefs, busy } = useStore(preferences, (s) => s);
  const finalizing = useStore(liveSession, sessionFinalizing);
  const [pending, setPending] = useState<{ choice: EngineChoice & { localWhisperModel: LocalWhisperModel }; provider: ProviderId } | null>(null);
  const [error, setError] = useState("");
  const fail = (e: unknown) => setError(scrubbedErrorText(e));
  const [models] = useLocalModels(fail);

  useEffect(() => {
    loadPreferences().catch(fail);
  }, []);

  const disabled = !prefs || busy || finalizing;

  function choose(changed: "transcription" | "answer", patch: Partial<AppPreferences>) {
    if (!prefs) return;
    setError("");
    const choice = {
      transcriptionEngine: patch.transcriptionEngine ?? prefs.transcriptionEngine,
      answerProvider: patch.answerProvider ?? prefs.answerProvider,
      localWhisperModel: patch.localWhisperModel ?? prefs.localWhisperModel,
    };
    const provider = missingKey(changed, choice, preferences.getState().keys);
    if (provider) {
      setPending({ choice, provider });
      return;
    }
    setPending(null);
    patchEngines(choice.transcriptionEngine, choice.answerProvider, choice.localWhisperModel).catch(fail);
  }

  async function connectPending() {
    if (!pending) return;
    try {
      await configureKey(pending.provider);
      if (!preferences.getState().keys.some((k) => k.provider === pending.provider && k.hasKey)) return;
      const { choice } = pending;
      await patchEngines(choice.transcriptionEngine, choice.answerProvider, choice.localWhisperModel);
      setPending(null);
    } catch (e) {
      fail(e);
    }
  }

  const transcription = prefs?.transcriptionEngine ?? "openAi";
  const answer = prefs?.answerProvider ?? "openAi";
  const installed = (id: LocalWhisperModel) => models.some((m) => m.model === id && m.installed);

  return (
    <div className="engine-bar">
      <div className="quick-row" title={t("Mesin transkripsi | perubahan berlaku untuk segmen ucapan berikutnya")}>
        <span>{t("Transkripsi")}</span>
        <Select aria-label={t("Transkripsi")} value={transcription} disabled={disabled}
          onChange={(e) => choose("transcription", { transcriptionEngine: e.target.value as TranscriptionEngine })}>
          <option value="localWhisper">{t("Lokal")}</option>
          <option value="openAi">{t("API utama")}</option>
          <option value="groq">{t("API kuota gratis")}</option>
        </Select>
        {transcription !== "localWhisper" && <KeyButtons provider={transcription} disabled={disabled} onError={fail} />}
      </div>
      {transcription === "localWhisper" && (
        <div className="quick-row">
          <span>{t("Model lokal")}</span>
          <Select aria-label={t("Model lokal")} value={prefs?.localWhisperModel ?? "base"} disabled={disabled}
            onChange={(e) => choose("transcription", { localWhisperModel: e.target.value as LocalWhisperModel })}>
            {localModels.map((m) => (
              <option key={m.id} value={m.id} disabled={!installed(m.id)}>
                {t(m.label)}{installed(m.id) ? "" : t(" | belum diunduh")}
              </option>
            ))}
          </Select>
          <button type="button" className="chip" title={t("Unduh atau hapus model lokal")}
            onClick={() => showSettings("audio").catch(fail)}>{t("Kelola model")}</button>
        </div>
      )}
      <div className="quick-row" title={t("Mesin jawaban dan rangkuman | perubahan berlaku untuk permintaan AI berikutnya")}>
        <span>{t("Jawaban")}</span>
        <Select aria-label={t("Jawaban")} value={answer} disabled={disabled}
          onChange={(e) => choose("answer", { answerProvider: e.target.value as ProviderId })}>
          <option value="openAi">{t("API utama")}</option>
          <option value="groq">{t("API kuota gratis")}</option>
        </Select>
        <KeyButtons provider={answer} disabled={disabled} onError={fail} />
      </div>
      {pending && (
        <div className="key-prompt" role="alert">
          <span>{t(serviceLabel(pending.provider))} {t("belum terhubung")}</span>
          <button type="button" className="chip" onClick={() => openKeyPortal(pending.provider).catch(fail)}>{t("Dapatkan key")}</button>
          <button type="button" className="chip is-primary" disabled={busy} onClick={() => void connectPending()}>{t("Hubungkan")}</button>
          <button type="button" className="chip" onClick={() => setPending(null)}>{t("Batal")}</button>
        </div>
      )}
      <FormMessage>{error}</FormMessage>
    </div>
  );
}
