// The overlay's status line and the toolbar's rules, as plain functions of the
// live-session store and the configuration. Texts are Indonesian source texts;
// the views translate them.
import type { AssistantConfig } from "../../foundation/client/records";
import { sessionFinalizing, type LiveSessionState } from "../../foundation/stores/live-session";
import { answerLimitReached } from "../../features/live-session/conditions";

export const maxResumableQueueMs = 16_000;

import type { Pieces } from "./pieces";

type StatusText = Pieces;

const queuedSeconds = (s: LiveSessionState) => Math.ceil((s.metrics?.queuedAudioMs ?? 0) / 1000);
const collectedSeconds = (s: LiveSessionState) => Math.floor(s.speechBufferedMs / 1000);

const queueTail = (n: number): StatusText => (n > 0 ? ["|", "antrean", n, "dtk"] : ["…"]);

/** The capture is held while the queue drains. */
export const pausedForQueue = (s: LiveSessionState) => s.metrics?.paused === true && s.metrics?.backpressurePaused === true;

export function statusText(s: LiveSessionState, config: AssistantConfig): StatusText {
  const m = s.metrics;
  const running = s.state !== "Stopped";
  const n = queuedSeconds(s);
  const d = collectedSeconds(s);
  if (sessionFinalizing(s)) return ["Menyelesaikan", ...queueTail(n)];
  if (running && pausedForQueue(s)) {
    if (n > 0) return ["Audio dijeda", "|", "antrean", n, "dtk"];
    return [m?.transcribing ? "Audio dijeda | menyelesaikan transkrip" : "Antrean selesai | lanjutkan audio"];
  }
  if (running && m?.paused) return ["Dijeda"];
  if (running && (s.state === "Arming" || m?.modelLoading)) return ["Menyiapkan mesin…"];
  if (running && m?.transcribing) return ["Transkripsi", ...queueTail(n)];
  if (running && m?.lastTranscriptEmpty) return ["Tanpa teks | periksa bahasa sumber"];
  if (running && d > 0) return ["Ucapan", "|", d, "dtk"];
  if (running && answerLimitReached(s, config)) return ["Batas AI tercapai | transkripsi aktif"];
  if (running && config.answerMode === "manual") return ["Manual | tekan Jawab / Ringkas"];
  if (running) return [m?.sttCompleted ?? 0, "segmen"];
  return [s.transcriptLog.length > 0 ? "Sesi selesai" : "Siap"];
}

/** The pause button cannot resume while the queue still holds too much audio. */
export function pauseDisabled(s: LiveSessionState): boolean {
  const m = s.metrics;
  if (sessionFinalizing(s)) return true;
  return pausedForQueue(s) && (m?.backpressureReady !== true || (m?.queuedAudioMs ?? 0) > maxResumableQueueMs);
}

export function answerButtonDisabled(s: LiveSessionState, config: AssistantConfig): boolean {
  if (s.state === "Stopped" || s.state === "Arming" || sessionFinalizing(s)) return true;
  if (s.state === "Generating") return false;
  return s.transcriptLog.length === 0 || answerLimitReached(s, config);
}

export function answerButtonLabel(s: LiveSessionState, mode: string): string {
  if (s.state === "Generating") return "Batal AI";
  if (mode === "meeting") return "Ringkas";
  if (mode === "translate") return "Terjemahkan";
  return "Jawab";
}

/** The drag zone's word for screen readers. */
export function srStatus(s: LiveSessionState, teleprompter: boolean): string {
  if (s.metrics?.paused) return "Audio dijeda";
  if (teleprompter) return "Catatan";
  const words: Record<string, string> = {
    Arming: "Menyiapkan sesi",
    Listening: "Mendengarkan",
    Capturing: "Ucapan terdeteksi",
    Transcribing: "Mentranskripsikan",
    Generating: "Menyusun jawaban",
    Showing: "Jawaban siap",
  };
  return words[s.state] ?? "Berhenti";
}
