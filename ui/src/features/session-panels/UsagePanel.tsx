// The answer limit and what the latest session used.
import { Info } from "lucide-react";
import { useState } from "react";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, isManagedAccess, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing } from "../../foundation/stores/live-session";
import {
  completedTexts, figure, latency, limitOptions, minutes, seconds, unreportedAttempts,
} from "./usage";
import "./session-panels.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export function UsagePanel() {
  const t = useTranslator();
  const { locale } = useLocale();
  const config = useStore(assistantConfig, (s) => s.config);
  const metrics = useStore(liveSession, (s) => s.metrics);
  const finalizing = useStore(liveSession, sessionFinalizing);
  const [error, setError] = useState("");
  const grouped = new Intl.NumberFormat(locale);
  const managed = isManagedAccess(config);
  const limit = config.generationLimit;

  const rows: Array<[string, string]> = [];
  if (metrics && managed) {
    rows.push(
      ["Audio diproses", `${minutes(metrics.audioSubmittedMs)} ${t("menit")}`],
      ["Transkrip selesai", String(completedTexts(metrics))],
      ["Jawaban diminta", String(figure(metrics.generationJobs))],
      ["Antrean audio", `${seconds(metrics.queuedAudioMs)} s`],
    );
  } else if (metrics) {
    const local = metrics.localTranscription === true;
    rows.push(
      ["Audio dikirim", `${minutes(metrics.audioSubmittedMs)} ${t("menit")}`],
      ["Transkripsi", `${figure(metrics.sttRequests)} ${t("permintaan")}`],
      ["Transkripsi lokal", `${figure(metrics.localSegments)} ${t("segmen")} | ${minutes(metrics.localAudioMs)} ${t("menit")}`],
      ["Hasil transkripsi", `${completedTexts(metrics)} ${t("teks")} | ${figure(metrics.emptyTranscripts)} ${t("kosong")} | ${figure(metrics.sttErrors)} ${t("gagal")}`],
      ["Antrean audio", `${seconds(metrics.queuedAudioMs)} ${t("dtk")}`],
    );
    if (local) {
      const ratio = metrics.localProcessingRatio;
      rows.push(["Waktu per 1 detik audio", typeof ratio === "number" ? `${ratio.toFixed(2)} ${t("dtk")}` : "—"]);
    }
    rows.push(
      ["Jawaban dimulai", `${figure(metrics.generationJobs)}${limit > 0 ? ` / ${limit}` : ""}`],
      ["Permintaan layanan AI", `${figure(metrics.generationRequests)} ${t("percobaan")}`],
      ["Token masuk / keluar", `${grouped.format(figure(metrics.inputTokens))} / ${grouped.format(figure(metrics.outputTokens))}`],
    );
  }
  const missing = metrics ? unreportedAttempts(metrics) : 0;

  return (
    <div className="usage-panel">
      <label className="quick-row">
        <span>{t("Batas jawaban / sesi")}</span>
        <Select aria-label={t("Batas jawaban / sesi")} value={String(limit)} disabled={finalizing}
          onChange={(e) => {
            setError("");
            saveAssistantConfig({ generationLimit: Number(e.target.value) }).catch((err: unknown) => setError(scrubbedErrorText(err)));
          }}>
          {limitOptions(limit).map((v) => (
            <option key={v} value={String(v)}>{v === 0 ? t("Tanpa batas") : `${v} ${t("jawaban")}`}</option>
          ))}
        </Select>
      </label>
      <FormMessage>{error}</FormMessage>
      {!metrics ? (
        <p className="answer-hint">{t("Belum ada sesi terukur.")}</p>
      ) : (
        <>
          <dl className="usage-figures">
            {rows.map(([label, value]) => (
              <div key={label} className="usage-figure">
                <dt>{t(label)}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
          {managed ? (
            <p className="answer-hint">{t("Angka menunjukkan aktivitas sesi terbaru.")}</p>
          ) : (
            <>
              <details className="usage-latency">
                <summary>{t("Latensi & laporan token")}</summary>
                <table>
                  <thead><tr><th>{t("Pengukuran")}</th><th>p50</th><th>p95</th></tr></thead>
                  <tbody>
                    <tr><td>{t("Transkripsi")}</td><td>{latency(metrics.sttP50Ms)}</td><td>{latency(metrics.sttP95Ms)}</td></tr>
                    <tr><td>{t("Model → token pertama")}</td><td>{latency(metrics.firstTokenP50Ms)}</td><td>{latency(metrics.firstTokenP95Ms)}</td></tr>
                    <tr><td>{t("Ucapan → token pertama")}</td><td>{latency(metrics.answerP50Ms)}</td><td>{latency(metrics.answerP95Ms)}</td></tr>
                  </tbody>
                </table>
                <p>{t("Token cache")}: {grouped.format(figure(metrics.cachedInputTokens))} {t("| Laporan:")} {figure(metrics.usageReports)}/{figure(metrics.generationRequests)}</p>
              </details>
              <p className="answer-hint">
                {t("Sesi terbaru | selama aplikasi terbuka")}{" "}
                <span className="info-tip" role="img" aria-label={t(usageHint)} title={t(usageHint)}><Info size={12} aria-hidden="true" /></span>
              </p>
              {missing > 0 && <p className="answer-hint">{missing} {t("percobaan belum memiliki laporan token.")}</p>}
            </>
          )}
        </>
      )}
    </div>
  );
}

const usageHint =
  "Hanya aktivitas sesi yang dihitung. Token berasal dari laporan penyedia; permintaan yang dibatalkan atau gagal bisa tidak memilikinya. Waktu audio mencakup tumpang tindih dan jeda. Latensi memakai paling banyak 200 sampel terbaru; ucapan ke token pertama hanya diukur untuk interview. Batas menghitung jawaban, rangkuman, dan permintaan Screen Solve yang dimulai, termasuk yang gagal dan dibatalkan; satu jawaban bisa memerlukan beberapa percobaan. Transkripsi online tidak dihitung oleh batas.";
