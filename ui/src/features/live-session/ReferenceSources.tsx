// The knowledge passages sent with the answer, collapsed until asked for.
import type { Ref } from "react";
import type { RetrievedPassage } from "../../foundation/client/copilot-event";
import { useTranslator } from "../../foundation/dictionary/translator";

export const sourceAnchor = (citation: string) => `answer-source-${citation}`;

export function ReferenceSources({ sources, ref }: { sources: readonly RetrievedPassage[]; ref?: Ref<HTMLDetailsElement> }) {
  const t = useTranslator();
  return (
    <details ref={ref} className="answer-sources">
      <summary>{t("Potongan referensi |")} {sources.length}</summary>
      <p className="answer-hint">{t("Kutipan yang dikirim ke AI; periksa apakah benar mendukung jawabannya.")}</p>
      {sources.map((source) => (
        <article key={source.citation} id={sourceAnchor(source.citation)} tabIndex={-1} className="answer-source">
          <h4>[{source.citation}] {source.title}</h4>
          <span className="answer-hint">{t("Potongan")} {source.paragraph}</span>
          <blockquote>{source.excerpt}</blockquote>
        </article>
      ))}
    </details>
  );
}

/** Opens the list and brings the passage into view. */
export function revealSource(list: HTMLDetailsElement | null, citation: string): void {
  if (list) list.open = true;
  const entry = document.getElementById(sourceAnchor(citation));
  entry?.scrollIntoView({ block: "nearest" });
  entry?.focus();
}
