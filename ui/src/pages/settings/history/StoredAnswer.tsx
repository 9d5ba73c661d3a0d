// A stored answer read whole: its script with transcript and source links,
// then the supporting points, the translation and the passages it used; an
// answer without a script shows as it was stored. All of it as text nodes.
import { useMemo, useRef } from "react";
import type { RetrievedPassage } from "../../../foundation/client/copilot-event";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { AnswerBody, type AnswerLinks } from "../../../foundation/answer/AnswerText";
import { createAnswerTagParser } from "../../../foundation/answer/tag-parser";
import { ReferenceSources, revealSource } from "../../../features/live-session/ReferenceSources";

interface Props {
  text: string;
  sources: readonly RetrievedPassage[];
  turns: ReadonlySet<number>;
  onTurn: (turn: number) => void;
}

export function StoredAnswer({ text, sources, turns, onTurn }: Props) {
  const t = useTranslator();
  const list = useRef<HTMLDetailsElement>(null);
  const answer = useMemo(() => {
    const parser = createAnswerTagParser();
    parser.feed(text);
    return parser.getAnswer();
  }, [text]);
  if (answer.script === "") return <p className="message-text">{text}</p>;
  const links: AnswerLinks = { sources, onSource: (citation) => revealSource(list.current, citation), turns, turnPrefix: "history-transcript", onTurn };
  return (
    <div className="stored-answer">
      <AnswerBody text={answer.script} links={links} />
      {answer.points !== "" && (
        <details>
          <summary>{t("Poin pendukung")}</summary>
          <p className="message-text">{answer.points}</p>
        </details>
      )}
      {(answer.answerTranslation ?? "") !== "" && (
        <details>
          <summary>{t("Terjemahan")}</summary>
          <p className="message-text">{answer.answerTranslation}</p>
        </details>
      )}
      {sources.length > 0 && <ReferenceSources ref={list} sources={sources} />}
    </div>
  );
}
