// The Screen Solve results, newest first, with a navigator and code copy.
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useState } from "react";
import { useCopied } from "../../foundation/answer/AnswerText";
import type { ParsedAnswer } from "../../foundation/answer/tag-parser";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession } from "../../foundation/stores/live-session";

export const screenCodeCopiedMs = 2000;

const wholeFence = /^```([^\n`]*)\n((?:(?!```)[\s\S])*?)\n?```$/;

/** The script as one fenced block, when it is exactly that. */
export function singleFence(script: string): { language: string; code: string } | null {
  const match = wholeFence.exec(script.trim());
  return match ? { language: match[1].trim(), code: match[2] } : null;
}

export const explanationOf = (answer: ParsedAnswer) => (answer.points || answer.note || (answer.script === "" ? answer.raw : "")).trim();

export function ScreenSolvePanel() {
  const t = useTranslator();
  const results = useStore(liveSession, (s) => s.technicalResults);
  const analysing = useStore(liveSession, (s) => s.generationMode === "vision" && s.currentRequestId !== null);
  const [selected, setSelected] = useState(0);
  const [copied, copy] = useCopied(screenCodeCopiedMs);
  const newest = results[0]?.id;
  useEffect(() => setSelected(0), [newest]);

  if (results.length === 0 && !analysing) return null;
  const index = Math.min(selected, Math.max(results.length - 1, 0));
  const shown = results[index]?.answer;
  const fence = shown ? singleFence(shown.script) : null;
  const explanation = shown ? explanationOf(shown) : "";
  return (
    <section className="screen-solve" aria-label={t("Hasil Screen Solve")}>
      <header className="answer-heading">
        <span className="answer-section-label">{t("Hasil Screen Solve")}</span>
        {analysing && <span className="answer-hint">{t("Menganalisis layar…")}</span>}
        {results.length > 1 && (
          <span className="screen-solve-nav">
            <button type="button" className="icon-chip" aria-label={t("Hasil lebih lama")} disabled={index >= results.length - 1} onClick={() => setSelected(index + 1)}>
              <ChevronLeft size={13} aria-hidden="true" />
            </button>
            <span className="screen-solve-position">{results.length - index} / {results.length}</span>
            <button type="button" className="icon-chip" aria-label={t("Hasil lebih baru")} disabled={index === 0} onClick={() => setSelected(index - 1)}>
              <ChevronRight size={13} aria-hidden="true" />
            </button>
          </span>
        )}
      </header>
      {explanation !== "" && <p className="answer-plain">{explanation}</p>}
      {fence ? (
        <figure className="answer-code">
          <figcaption>
            <span className="answer-code-language">{fence.language || t("Kode")}</span>
            <button type="button" className="answer-code-copy" aria-label={t("Salin kode")} onClick={() => copy(fence.code)}>
              {copied ? t("Tersalin") : t("Salin")}
            </button>
          </figcaption>
          <pre><code>{fence.code}</code></pre>
        </figure>
      ) : (
        shown && shown.script !== "" && <p className="answer-plain">{shown.script}</p>
      )}
    </section>
  );
}
