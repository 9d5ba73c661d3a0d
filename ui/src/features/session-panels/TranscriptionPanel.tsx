// The transcription engine and the local speech models: download, progress, delete.
import { Info } from "lucide-react";
import { useEffect, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { cancelLocalModelDownload, deleteLocalModel, downloadLocalModel } from "../../foundation/client/commands";
import { useAppEvent } from "../../foundation/client/use-app-event";
import type { LocalWhisperModel, TranscriptionEngine } from "../../foundation/client/records";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, sessionBusy, sessionFinalizing } from "../../foundation/stores/live-session";
import { loadPreferences, patchEngines, preferences } from "../../foundation/stores/preferences";
import { downloadPercent } from "./download";
import { useLocalModels } from "./EngineBar";
import { KeyButtons } from "./KeyButtons";
import "./session-panels.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

const sizedModels: ReadonlyArray<{ id: LocalWhisperModel; label: string }> = [
  { id: "tiny", label: "Ringan | 31 MiB" },
  { id: "base", label: "Seimbang | 57 MiB" },
  { id: "small", label: "Akurasi tinggi | 181 MiB" },
];

const refreshWhileDownloadingMs = 1000;

export function TranscriptionPanel() {
  const t = useTranslator();
  const desktop = insideDesktop();
  const { preferences: prefs, busy: saving } = useStore(preferences, (s) => s);
  const finalizing = useStore(liveSession, sessionFinalizing);
  const busy = useStore(liveSession, sessionBusy);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const metrics = useStore(liveSession, (s) => s.metrics);
  const [error, setError] = useState("");
  const fail = (e: unknown) => setError(scrubbedErrorText(e));
  const [models, reload] = useLocalModels(fail);
  const [progress, setProgress] = useState<{ model: string; downloadedBytes: number } | null>(null);
  const [deleting, setDeleting] = useState(false);

  useEffect(() => {
    loadPreferences().catch(fail);
  }, []);
  useAppEvent("local-model-progress", setProgress);

  const downloading = models.find((m) => m.downloading);
  useEffect(() => {
    if (!downloading) return;
    const timer = setInterval(reload, refreshWhileDownloadingMs);
    return () => clearInterval(timer);
  }, [downloading?.model]);

  const engine = prefs?.transcriptionEngine ?? "openAi";
  const selected = prefs?.localWhisperModel ?? "base";
  const selectedStatus = models.find((m) => m.model === selected);
  const engineLocked = !prefs || finalizing || saving || !!downloading || deleting;

  function save(next: { transcriptionEngine?: TranscriptionEngine; localWhisperModel?: LocalWhisperModel }) {
    if (!prefs) return;
    setError("");
    patchEngines(next.transcriptionEngine ?? engine, prefs.answerProvider, next.localWhisperModel ?? selected).catch(fail);
  }

  async function act(action: () => Promise<unknown>) {
    setError("");
    try {
      await action();
    } catch (e) {
      fail(e);
    }
    reload();
  }

  const shownModel = downloading ?? selectedStatus;
  let status = "";
  if (downloading) {
    const done = progress?.model === downloading.model ? progress.downloadedBytes : (downloading.downloadedBytes ?? 0);
    const percent = downloadPercent(done, downloading.downloadBytes);
    status = percent === null ? t("Mengunduh…") : `${percent}%`;
  } else if (running && metrics?.localTranscription) {
    status = t(metrics.transcribing ? "Memproses ucapan di perangkat…"
      : metrics.paused ? "Model siap | audio dijeda" : "Model aktif | menunggu ucapan");
  } else {
    status = t(selectedStatus?.installed ? "Model tersimpan | siap dipakai" : "Model belum diunduh");
  }
  const actionsLocked = busy || deleting || !desktop;

  return (
    <div className="transcription-panel" data-guide="transcription">
      <div className="quick-row">
        <strong>{t("Transkripsi")}</strong>
        <span className="info-tip" role="img" aria-label={t(localHint)} title={t(localHint)}><Info size={12} aria-hidden="true" /></span>
      </div>
      <label className="quick-row">
        <span>{t("Mesin")}</span>
        <Select aria-label={t("Mesin")} value={engine} disabled={engineLocked}
          onChange={(e) => save({ transcriptionEngine: e.target.value as TranscriptionEngine })}>
          <option value="openAi">{t("Online | API utama")}</option>
          <option value="groq">{t("Online | API kuota gratis")}</option>
          <option value="localWhisper" disabled={selectedStatus?.cpuSupported === false}>
            {t("Lokal")}{selectedStatus?.cpuSupported === false ? t(" | CPU tidak didukung") : ""}
          </option>
        </Select>
      </label>
      {engine === "localWhisper" && (
        <label className="quick-row">
          <span>Model</span>
          <Select aria-label="Model" value={selected} disabled={engineLocked}
            onChange={(e) => {
              setProgress(null);
              save({ localWhisperModel: e.target.value as LocalWhisperModel });
            }}>
            {sizedModels.map((m) => <option key={m.id} value={m.id}>{t(m.label)}</option>)}
          </Select>
        </label>
      )}
      {engine === "groq" && (
        <div className="quick-row">
          <span title={t("Batas dan biaya mengikuti akun penyedia.")}>{t("API kuota gratis")}</span>
          <KeyButtons provider="groq" disabled={saving} onError={fail} />
        </div>
      )}
      {(engine === "localWhisper" || downloading) && (
        <div className="quick-row model-status">
          <span role="status">{status}</span>
          {downloading ? (
            <button type="button" className="chip" onClick={() => void act(cancelLocalModelDownload)}>{t("Batal unduh")}</button>
          ) : (
            <span className="key-buttons">
              <button type="button" className="chip" disabled={actionsLocked}
                onClick={() => {
                  setProgress(null);
                  void act(() => downloadLocalModel(selected));
                }}>
                {t(shownModel?.installed ? "Unduh ulang" : "Unduh model")}
              </button>
              {shownModel?.installed && (
                <button type="button" className="chip" disabled={actionsLocked}
                  title={t("Hapus model ini dari perangkat; dapat diunduh kembali")}
                  onClick={() => {
                    setDeleting(true);
                    void act(() => deleteLocalModel(selected)).finally(() => setDeleting(false));
                  }}>
                  {t(deleting ? "Menghapus…" : "Hapus model")}
                </button>
              )}
            </span>
          )}
        </div>
      )}
      <FormMessage>{error}</FormMessage>
    </div>
  );
}

const localHint =
  "Transkripsi lokal berjalan di CPU; jawaban dan rangkuman tetap memakai layanan AI. Pilihan langsung tersimpan, berlaku mulai segmen berikutnya, dan tidak pernah beralih diam-diam ke layanan online.";
