// Three fixed requests for a new version of the answer on screen.
import { useState } from "react";
import { steerAnswer } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, setGenerationError } from "../../foundation/stores/live-session";
import { revisionsEnabled } from "./conditions";

export const revisions = [
  { label: "Lebih singkat", direction: "Revise the previous AI suggestion into a shorter answer. Keep the main point and verified facts." },
  { label: "Sederhanakan", direction: "Revise the previous AI suggestion using simpler spoken words and shorter sentences." },
  {
    label: "Beri contoh",
    direction:
      "Revise the previous AI suggestion to include one concrete example supported by the verified profile or references. If no verified example exists, make it clearly hypothetical; never invent personal experience.",
  },
] as const;

export function QuickRevisions() {
  const t = useTranslator();
  const config = useStore(assistantConfig, (s) => s.config);
  const enabled = useStore(liveSession, (s) => revisionsEnabled(s, config));
  const [sending, setSending] = useState(false);

  const send = async (direction: string) => {
    setSending(true);
    try {
      await steerAnswer(direction, liveSession.getState().currentTurnSeq);
    } catch (failure) {
      setGenerationError(scrubbedErrorText(failure));
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="answer-revisions" role="group" aria-label={t("Ubah jawaban")}>
      <span className="answer-section-label">{t("Ubah jawaban")}</span>
      {revisions.map(({ label, direction }) => (
        <button key={label} type="button" className="chip" disabled={!enabled || sending} title={t("Setiap pilihan membuat satu jawaban baru.")} onClick={() => void send(direction)}>
          {t(label)}
        </button>
      ))}
    </div>
  );
}
