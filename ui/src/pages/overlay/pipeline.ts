// The pipeline indicator's reading of the session metrics.
import { sessionFinalizing, type LiveSessionState } from "../../foundation/stores/live-session";
import type { Pieces } from "./pieces";

export const heardLevel = 0.003;
export const barFactors = [0.65, 1, 0.8, 0.5] as const;

export type Tone = "neutral" | "active" | "waiting" | "success";

export const audioHeard = (s: Pick<LiveSessionState, "loopbackRms">) => s.loopbackRms >= heardLevel;

/** Bar heights in pixels for the audio stage. */
export function barHeights(rms: number): number[] {
  return barFactors.map((f) => (rms >= heardLevel ? Math.min(16, 3 + Math.sqrt(rms) * 38 * f) : 3));
}

export function pipelineLabel(s: LiveSessionState): { label: string; tone: Tone } {
  const m = s.metrics;
  if (s.state === "Stopped") return { label: "Siap", tone: "neutral" };
  if (sessionFinalizing(s)) return { label: "Menyelesaikan sesi", tone: "active" };
  if (s.state === "Arming" || m?.modelLoading) return { label: "Menyiapkan sesi", tone: "active" };
  if (s.state === "Generating") {
    const phase = m?.generationPhase;
    return { label: phase === "streaming" ? "Jawaban mengalir" : phase === "waiting" ? "Menunggu AI" : "Menyiapkan permintaan", tone: "active" };
  }
  if (m?.transcribing) return { label: "Transkripsi", tone: "active" };
  if (m?.paused) return { label: m.backpressurePaused ? "Antrean penuh | dijeda" : "Dijeda", tone: "waiting" };
  if (m?.lastTranscriptEmpty) return { label: "Transkripsi tanpa teks", tone: "waiting" };
  if (audioHeard(s)) return { label: "Audio tertangkap", tone: "success" };
  return { label: "Menunggu suara", tone: "neutral" };
}

const seconds = (ms: number | null | undefined): Pieces => (typeof ms === "number" ? [(ms / 1000).toFixed(2), "dtk"] : ["—"]);

/** The detail panel's rows: label and value pieces. */
export function pipelineRows(s: LiveSessionState): Array<[string, Pieces]> {
  const m = s.metrics;
  const running = s.state !== "Stopped";
  const finalizing = sessionFinalizing(s);
  const rows: Array<[string, Pieces]> = [];
  rows.push(["Audio sistem", [!running ? "Belum dimulai" : m?.paused || finalizing ? "Berhenti menangkap" : audioHeard(s) ? "Tertangkap" : "Menunggu suara"]]);
  rows.push([
    "Transkripsi",
    !running ? ["Belum dimulai"] : s.state === "Arming" || m?.modelLoading ? ["Menyiapkan mesin transkripsi"] : m?.transcribing ? ["Sedang diproses"] : [m?.sttCompleted ?? 0, "selesai"],
  ]);
  if (m?.sttErrors) rows.push(["Segmen gagal", [m.sttErrors]]);
  rows.push(["Antrean audio", [Math.ceil((m?.queuedAudioMs ?? 0) / 1000), "dtk"]]);
  const phase = m?.generationPhase;
  rows.push([
    "AI",
    [!running
      ? "Belum dimulai"
      : s.state === "Generating"
        ? phase === "streaming" ? "Menerima jawaban" : phase === "waiting" ? "Transkrip dikirim | menunggu" : "Menyiapkan permintaan"
        : m?.generationEnabled === false ? "Nonaktif | transkrip saja" : "Menunggu pemicu jawaban"],
  ]);
  rows.push(["Transkripsi terakhir", seconds(m?.lastSttMs)]);
  rows.push(["Token pertama terakhir", seconds(m?.lastFirstTokenMs)]);
  return rows;
}
