// The AI update of a stored session: the purpose for a session without a
// stored mode, the update button, its cancel and its status line. One update
// runs at a time; leaving the tab cancels it.
import { useEffect, useRef, useState } from "react";
import { historyCancel, historyRegenerate } from "../../../foundation/client/commands";
import type { AssistantMode } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";

/** The update's state for the whole tab: whether one runs, and how to start it. */
export function useAiUpdate(onDone: () => void, onError: (text: string) => void) {
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (runningRef.current) void historyCancel().catch(() => {});
    };
  }, []);
  const start = (sessionId: string, purpose: AssistantMode) => {
    runningRef.current = true;
    setRunning(true);
    onError("");
    historyRegenerate(sessionId, purpose).then(
      () => { if (mounted.current) onDone(); },
      (failure: unknown) => { if (mounted.current) onError(scrubbedErrorText(failure)); },
    ).finally(() => {
      runningRef.current = false;
      if (mounted.current) setRunning(false);
    });
  };
  return { running, start };
}

interface Props {
  update: ReturnType<typeof useAiUpdate>;
  sessionId: string;
  storedMode: string | null;
  purpose: AssistantMode;
  onPurpose: (purpose: AssistantMode) => void;
  disabled: boolean;
}

export function AiUpdateControls({ update, sessionId, storedMode, purpose, onPurpose, disabled }: Props) {
  const t = useTranslator();
  const asked = (storedMode ?? purpose) as AssistantMode;
  return (
    <div className="ai-update">
      {storedMode === null && (
        <div className="segmented" role="group" aria-label={t("Jenis pembaruan jawaban")}>
          <button type="button" aria-pressed={purpose === "interview"} onClick={() => onPurpose("interview")}>{t("Interview")}</button>
          <button type="button" aria-pressed={purpose === "meeting"} onClick={() => onPurpose("meeting")}>{t("Catat rapat")}</button>
        </div>
      )}
      {update.running ? (
        <button type="button" className="button button-secondary" onClick={() => void historyCancel().catch(() => {})}>{t("Batal")}</button>
      ) : (
        <button type="button" className="button button-primary" disabled={disabled}
          title={t("Memakai transkrip terkoreksi serta profil dan referensi yang tersimpan sekarang, meminta AI, dan menyimpan jawaban lama.")}
          onClick={() => update.start(sessionId, asked)}>
          {asked === "meeting" ? t("Perbarui rangkuman") : t("Perbarui jawaban")}
        </button>
      )}
      {update.running && <p className="status" role="status">{t("AI sedang memperbarui hasil dari transkrip tersimpan…")}</p>}
    </div>
  );
}
