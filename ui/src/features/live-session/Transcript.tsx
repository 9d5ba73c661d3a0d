// What is being heard: the segment still in progress and, in meeting mode,
// the running transcript of both sides.
import { useTranslator } from "../../foundation/dictionary/translator";
import { useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { liveSession } from "../../foundation/stores/live-session";
import { languageDisplayName } from "../session-options/languages";
import { sourceLabel } from "./conditions";

export const liveTranscriptPrefix = "live-transcript";

export function PartialTranscript() {
  const t = useTranslator();
  const partial = useStore(liveSession, (s) => s.partialTranscript);
  if (!partial) return null;
  return (
    <section className="partial-transcript" aria-label={t("Transkripsi segmen sementara")}>
      <span className="answer-section-label">{t("Segmen diproses | sementara")}</span>
      <p>{partial.text}</p>
    </section>
  );
}

export function MeetingTranscript({ sourceLanguage }: { sourceLanguage: string }) {
  const t = useTranslator();
  const { locale } = useLocale();
  const log = useStore(liveSession, (s) => s.transcriptLog);
  if (log.length === 0) return null;
  return (
    <section className="meeting-transcript">
      <header className="answer-heading">
        <span className="answer-section-label">{t("TRANSKRIP")}</span>
        <span className="answer-language">{languageDisplayName(sourceLanguage, locale)}</span>
      </header>
      <ol>
        {log.map((entry, i) => (
          <li key={i} id={entry.turnSeq !== undefined ? `${liveTranscriptPrefix}-${entry.turnSeq}` : undefined} tabIndex={entry.turnSeq !== undefined ? -1 : undefined}>
            {entry.turnSeq !== undefined && <span className="transcript-turn">T{entry.turnSeq} | </span>}
            <span className="transcript-source">{t(sourceLabel(entry))}</span> <span>{entry.text}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}
