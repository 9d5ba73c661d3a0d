// The answer area: the streamed answer with its translation, the source
// speech, the meeting transcript, revisions, sources and points.
import { AudioLines, CircleAlert, Copy, X } from "lucide-react";
import { useMemo, useRef } from "react";
import { StreamingAnswerBody, useCopied, type AnswerLinks } from "../../foundation/answer/AnswerText";
import { t as message } from "../../foundation/i18n/translate";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, type LiveSessionState } from "../../foundation/stores/live-session";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { languageDisplayName } from "../session-options/languages";
import { withoutRevisions } from "./conditions";
import { QuickRevisions } from "./QuickRevisions";
import { ReferenceSources, revealSource } from "./ReferenceSources";
import { ReadButton } from "../teleprompter/ReadingCopyView";
import { liveTranscriptPrefix, MeetingTranscript } from "./Transcript";

/** The empty state's line, first match wins. */
export function idleLine(s: Pick<LiveSessionState, "state" | "metrics">): string {
  if (s.state === "Stopped") return "Mulai saat Anda siap";
  if (s.state === "Arming" || s.metrics?.modelLoading) return "Menyiapkan mesin…";
  if (s.metrics?.paused) return "Audio dijeda";
  if (s.metrics?.transcribing) return "Mentranskripsikan…";
  return "Mendengarkan audio sistem";
}

function answerHeading(mode: string): string {
  if (mode === "meeting") return "CATATAN RAPAT";
  if (mode === "translate") return "TERJEMAHAN";
  return "JAWABAN AI";
}

function CopyButton({ text, label }: { text: string; label: string }) {
  const t = useTranslator();
  const [copied, copy] = useCopied();
  return (
    <button type="button" className="icon-chip" aria-label={t(label)} title={t(label)} onClick={() => copy(text)}>
      <Copy size={13} aria-hidden="true" />
      {copied && <span>{t("Tersalin")}</span>}
    </button>
  );
}

/**
 * The answer area's error, standing after the answer (also after the teleprompter, which takes the
 * answer's place): in the overlay's small window a floating notice would cover its controls.
 */
export function ErrorNotice() {
  const error = useStore(liveSession, (s) => s.generationError);
  if (!error) return null;
  return (
    <div className="answer-error" role="alert">
      <CircleAlert size={15} aria-hidden="true" />
      <span>{error}</span>
      <button type="button" className="icon-chip" aria-label={message("common.dismiss")} title={message("common.dismiss")}
        onClick={() => liveSession.setState({ generationError: null })}>
        <X size={13} aria-hidden="true" />
      </button>
    </div>
  );
}

export function AnswerView() {
  const t = useTranslator();
  const { locale } = useLocale();
  const s = useStore(liveSession, (state) => state);
  const present = useStore(assistantConfig, (c) => c.config);
  const textSize = useStore(uiPreferences, (p) => p.textSize);
  const sourcesList = useRef<HTMLDetailsElement>(null);
  // A Screen Solve request in progress leaves the answer area as it was.
  const vision = s.generationMode === "vision" && s.currentRequestId !== null;
  const state = vision ? "Listening" : s.state;
  const preparing = vision ? false : s.preparingAnswer;
  const answer = s.currentAnswer;
  const config = answer.raw !== "" ? s.answerConfig : present;
  const mode = config.mode;
  const meeting = mode === "meeting";
  const meetingTurns = useMemo(
    () => new Set(meeting ? s.transcriptLog.flatMap((e) => (e.turnSeq !== undefined ? [e.turnSeq] : [])) : []),
    [meeting, s.transcriptLog],
  );
  const links: AnswerLinks = useMemo(
    () => ({ sources: s.knowledgeSources, onSource: (citation) => revealSource(sourcesList.current, citation), turns: meetingTurns, turnPrefix: liveTranscriptPrefix }),
    [s.knowledgeSources, meetingTurns],
  );

  if (answer.script === "" && s.interviewerQuestion === "" && s.transcriptLog.length === 0 && !preparing && state !== "Generating") {
    return (
      <div className="answer-empty">
        <AudioLines size={22} aria-hidden="true" />
        <p>{t(idleLine({ state, metrics: s.metrics }))}</p>
        <ErrorNotice />
      </div>
    );
  }

  const mainHidden = meeting && s.metrics?.generationEnabled === false;
  const showMain = !mainHidden && (answer.script !== "" || preparing || state === "Generating");
  const language = (name: string) => languageDisplayName(name, locale);
  const translation = present.translations && mode !== "translate" && !mainHidden ? answer.answerTranslation ?? "" : "";
  const questionTranslation =
    present.translations && s.answerQuestion === s.interviewerQuestion ? answer.questionTranslation ?? "" : "";

  return (
    <div className="answer-area" style={{ fontSize: `${textSize}px` }}>
      {showMain && (
        <section className="answer-main" aria-live="polite">
          {config.answerLanguage !== present.answerLanguage && (
            <p className="answer-previous">{t("Hasil sebelumnya |")} {language(config.answerLanguage)}</p>
          )}
          <header className="answer-heading">
            <span className="answer-section-label">{t(answerHeading(mode))}</span>
            <span className="answer-language">{language(config.answerLanguage)}</span>
            {answer.script !== "" && <CopyButton text={answer.script} label="Salin jawaban" />}
            {answer.script !== "" && <ReadButton text={answer.script} title="Jawaban AI" />}
          </header>
          {answer.script === "" ? (
            <p className="answer-composing">{t("Menyusun…")}</p>
          ) : (
            <StreamingAnswerBody text={answer.script} links={links} caret={state === "Generating"} />
          )}
        </section>
      )}
      {translation !== "" && (
        <section className="answer-translation">
          {config.translationLanguage !== present.translationLanguage && (
            <p className="answer-previous">{t("Hasil sebelumnya |")} {language(config.translationLanguage)}</p>
          )}
          <header className="answer-heading">
            <span className="answer-section-label">{t(meeting ? "TERJEMAHAN CATATAN" : "TERJEMAHAN JAWABAN")}</span>
            <span className="answer-language">{language(config.translationLanguage)}</span>
            <CopyButton text={translation} label="Salin terjemahan" />
            <ReadButton text={translation} title="Terjemahan jawaban" />
          </header>
          <p className="answer-plain">{translation}</p>
        </section>
      )}
      {!meeting && s.interviewerQuestion !== "" && (
        <section className="answer-source-speech">
          <header className="answer-heading">
            <span className="answer-section-label">{t("UCAPAN SUMBER")}</span>
            <span className="answer-language">{language(present.sourceLanguage)}</span>
          </header>
          <p className="answer-plain">{s.interviewerQuestion}</p>
          {questionTranslation !== "" && (
            <p className="answer-plain answer-question-translation">
              <span className="answer-section-label">{t("TERJEMAHAN")}</span> {questionTranslation}
            </p>
          )}
        </section>
      )}
      {meeting && <MeetingTranscript sourceLanguage={present.sourceLanguage} />}
      {s.transcriptNeedsRefresh && <p className="answer-refresh">{t("Transkrip dikoreksi | tekan Jawab / Ringkas untuk memperbarui AI.")}</p>}
      {answer.script !== "" && !withoutRevisions(mode) && <QuickRevisions />}
      {s.knowledgeSources.length > 0 && <ReferenceSources ref={sourcesList} sources={s.knowledgeSources} />}
      {answer.points !== "" && (
        <details className="answer-points">
          <summary>{t(answer.type === "SCREEN_SOLVE" ? "Pendekatan, kompleksitas & kasus batas" : "Poin pendukung")}</summary>
          <p className="answer-plain">{answer.points}</p>
        </details>
      )}
      <ErrorNotice />
    </div>
  );
}
