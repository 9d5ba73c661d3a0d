// The overlay's bottom line: the status text, the session's quick actions and
// the meeting buttons.
import { Copy } from "lucide-react";
import { cancelGeneration, finishMeeting, forceAnswer } from "../../foundation/client/commands";
import { useCopied } from "../../foundation/answer/AnswerText";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing } from "../../foundation/stores/live-session";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { AnswerDirection } from "../../features/live-session/AnswerDirection";
import { CorrectionEditor } from "../../features/live-session/CorrectionEditor";
import { transcriptCopyText } from "../../features/live-session/conditions";
import { privacy } from "../../features/privacy/privacy-store";
import { useAccountPrivacy } from "../../features/privacy/use-account-privacy";
import { IntroductionButton } from "../../features/teleprompter/ReadingCopyView";
import { hotkeyMap } from "./hotkeys";
import { showPieces } from "./pieces";
import { answerButtonDisabled, answerButtonLabel, pausedForQueue, statusText } from "./status";
import { run } from "./run-command";

function CopyTranscript() {
  const t = useTranslator();
  const log = useStore(liveSession, (s) => s.transcriptLog);
  const [copied, copy] = useCopied();
  return (
    <button
      type="button"
      className="chip"
      title={t("Salin maksimal 100 segmen yang tampil; teks lengkap ada di riwayat jika penyimpanan aktif")}
      onClick={() => copy(transcriptCopyText(log, t))}
    >
      <Copy size={12} aria-hidden="true" /> {t(copied ? "Tersalin" : "Salin")}
    </button>
  );
}

export function StatusLine() {
  const t = useTranslator();
  const s = useStore(liveSession, (state) => state);
  const config = useStore(assistantConfig, (c) => c.config);
  const ghost = s.isGhost;
  const holdCombo = useStore(hotkeyMap, (m) => m.temporaryInteractive);
  const teleprompter = useStore(uiPreferences, (p) => p.teleprompterConfig.enabled);
  useAccountPrivacy();
  const sharing = useStore(privacy, (p) => p.value?.sharing === true);
  if (teleprompter && !ghost) return null;

  const running = s.state !== "Stopped";
  const finalizing = sessionFinalizing(s);
  const mode = config.mode;
  const generating = s.state === "Generating";
  const status = ghost ? `${t("Klik tembus")} | ${t("Tahan")} ${holdCombo ?? "…"}` : showPieces(statusText(s, config), t);
  const queueHint = running && pausedForQueue(s)
    ? t("Tangkapan dijeda untuk menyelesaikan antrean. Audio baru selama jeda tidak direkam. Tekan Lanjutkan audio setelah antrean berkurang.")
    : undefined;
  const answerShown = running && (s.metrics?.generationEnabled !== false || generating);
  const meetingLines = mode === "meeting" && s.transcriptLog.length > 0;
  const generationOn = s.metrics?.generationEnabled !== false;

  return (
    <footer className="overlay-status" data-guide="overlay-footer">
      <span className="overlay-status-text" role="status" title={queueHint}>{status}</span>
      <span className="overlay-status-actions">
        {(mode === "interview" || mode === "technical") && (
          <span className={sharing ? "sharing-indicator is-on" : "sharing-indicator"} role="img"
            title={t(sharing ? "Berbagi transkrip aktif" : "Berbagi transkrip nonaktif")}
            aria-label={t(sharing ? "Berbagi transkrip aktif" : "Berbagi transkrip nonaktif")} />
        )}
        {(mode === "interview" || mode === "technical") && <IntroductionButton />}
        <CorrectionEditor />
        <AnswerDirection />
        {answerShown && (
          <button
            type="button"
            className="chip is-primary"
            disabled={answerButtonDisabled(s, config)}
            title={t(generating ? "Batalkan generasi AI; mendengarkan tetap berjalan" : "Gunakan transkrip yang sudah selesai")}
            onClick={() => run(generating ? cancelGeneration : forceAnswer)}
          >
            {t(answerButtonLabel(s, mode))}
          </button>
        )}
        {meetingLines && <CopyTranscript />}
        {meetingLines && running && (
          <button
            type="button"
            className="chip"
            disabled={s.state === "Arming" || finalizing}
            title={t(generationOn ? "Selesaikan ucapan tersisa dan buat rangkuman akhir" : "Selesaikan ucapan tersisa dan akhiri sesi")}
            onClick={() => run(finishMeeting)}
          >
            {t(generationOn ? "Akhiri & rangkum" : "Akhiri")}
          </button>
        )}
      </span>
    </footer>
  );
}
