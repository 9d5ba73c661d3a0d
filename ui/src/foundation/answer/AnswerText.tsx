// Renders an answer's script: code fences as panels, fact gaps highlighted,
// [Dn] and [Tn] as in-page links. Every piece of the answer is a text node.
import { memo, useRef, useState, type ReactNode } from "react";
import { useTranslator } from "../dictionary/translator";
import { emptySplit, splitBlocks, splitFences, splitInline, type BlockSplit } from "./blocks";
import type { RetrievedPassage } from "../client/copilot-event";
import "./answer.css";

export const copiedMs = 1600;

export interface AnswerLinks {
  /** The answer's knowledge passages, by citation. */
  sources: readonly RetrievedPassage[];
  onSource?: (citation: string) => void;
  /** Transcript turns this view can show, and the anchor prefix of their lines. */
  turns?: ReadonlySet<number>;
  turnPrefix?: string;
  onTurn?: (turn: number) => void;
}

/** Counts block renders in tests, to show that settled blocks are not drawn again. */
export const blockRenders = { count: 0 };

const prefersReducedMotion = () => typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

export function revealTurn(prefix: string, turn: number): void {
  const line = document.getElementById(`${prefix}-${turn}`);
  line?.scrollIntoView({ block: "center", behavior: prefersReducedMotion() ? "auto" : "smooth" });
  line?.focus();
}

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/** A copy button that reads "Tersalin" for a while after a successful copy. */
export function useCopied(ms = copiedMs): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  const copy = (text: string) => {
    void copyText(text).then((ok) => {
      if (!ok) return;
      window.clearTimeout(timer.current);
      setCopied(true);
      timer.current = window.setTimeout(() => setCopied(false), ms);
    });
  };
  return [copied, copy];
}

function CodePanel({ language, code }: { language: string; code: string }) {
  const t = useTranslator();
  const [copied, copy] = useCopied();
  return (
    <figure className="answer-code">
      <figcaption>
        <span className="answer-code-language">{language || "code"}</span>
        <button type="button" className="answer-code-copy" aria-label={t("Salin kode")} onClick={() => copy(code)}>
          {copied ? t("Tersalin") : t("Salin kode")}
        </button>
      </figcaption>
      <pre><code>{code}</code></pre>
    </figure>
  );
}

function InlineText({ text, links }: { text: string; links: AnswerLinks }) {
  const t = useTranslator();
  return (
    <>
      {splitInline(text).map((piece, i) => {
        if (piece.kind === "text") return piece.text;
        if (piece.kind === "gap") {
          return <mark key={i} className="answer-gap" title={t("Fakta ini belum ada di profil. Lengkapi sebelum digunakan sebagai pengalaman pribadi.")}>{piece.text}</mark>;
        }
        if (piece.letter === "D") {
          const citation = `D${piece.number}`;
          if (!links.sources.some((s) => s.citation === citation)) {
            return <span key={i} className="answer-ref is-unavailable" title={t("Potongan rujukan tidak tersedia pada jawaban ini")}>{piece.text}</span>;
          }
          return <button key={i} type="button" className="answer-ref" onClick={() => links.onSource?.(citation)}>{piece.text}</button>;
        }
        const prefix = links.turnPrefix;
        if (!links.turns?.has(piece.number) || prefix === undefined) {
          return <span key={i} className="answer-ref is-unavailable" title={t("Rujukan ini tidak tersedia di tampilan ini; periksa transkrip lengkap di Riwayat.")}>{piece.text}</span>;
        }
        const turn = piece.number;
        return <button key={i} type="button" className="answer-ref" onClick={() => (links.onTurn ? links.onTurn(turn) : revealTurn(prefix, turn))}>{piece.text}</button>;
      })}
    </>
  );
}

// The line breaks around a code panel and the blank line that ends a block are
// drawn by the layout, not as empty lines.
const shownText = (text: string, afterCode: boolean) => (afterCode ? text.replace(/^[ \t\r]*\n/, "") : text).replace(/(\n[ \t\r]*)+$/, "");

function BlockView({ text, links }: { text: string; links: AnswerLinks }) {
  if (import.meta.env.MODE === "test") blockRenders.count += 1;
  const segments = splitFences(text);
  return (
    <div className="answer-paragraph">
      {segments.map((segment, i) =>
        segment.kind === "code"
          ? <CodePanel key={i} language={segment.language} code={segment.code} />
          : <InlineText key={i} text={shownText(segment.text, segments[i - 1]?.kind === "code")} links={links} />,
      )}
    </div>
  );
}

const SettledBlock = memo(BlockView);

/** The stored form: the whole text at once (the history view). */
export function AnswerBody({ text, links }: { text: string; links: AnswerLinks }): ReactNode {
  return <div className="answer-text"><BlockView text={text} links={links} /></div>;
}

/** The streaming form: settled blocks are drawn once, only the tail again. */
export function StreamingAnswerBody({ text, links, caret }: { text: string; links: AnswerLinks; caret?: boolean }) {
  const split = useRef<BlockSplit>(emptySplit);
  if (split.current.text !== text) split.current = splitBlocks(split.current, text);
  const { blocks, settled } = split.current;
  return (
    <div className="answer-text">
      {blocks.map((block) => <SettledBlock key={block.start} text={block.text} links={links} />)}
      <BlockView text={text.slice(settled)} links={links} />
      {caret && <span className="answer-caret" aria-hidden="true" />}
    </div>
  );
}
