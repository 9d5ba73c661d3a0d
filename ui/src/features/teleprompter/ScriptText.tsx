// One paragraph of a script as the view prints it: STAR cards, small headings,
// the search marked and bionic print, always as elements, never as HTML.
import { Fragment, type ReactNode } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { bionicPieces } from "./bionic";
import { headingTitle, starPart, type StarPart } from "./sections";

const starLabels: Record<StarPart, string> = {
  situation: "Situation (Situasi)",
  task: "Task (Tugas)",
  action: "Action (Aksi)",
  result: "Result (Hasil)",
};

function Bionic({ text }: { text: string }) {
  return (
    <>
      {bionicPieces(text).map((piece, index) =>
        piece.kind === "bold" ? <b key={index}>{piece.text}</b> : piece.kind === "dim" ? <span key={index} className="bionic-rest">{piece.text}</span> : <Fragment key={index}>{piece.text}</Fragment>,
      )}
    </>
  );
}

/** The text with every occurrence of `search` (any case) marked. */
function Marked({ text, search, bionic }: { text: string; search: string; bionic: boolean }) {
  const plain = (piece: string, key: number): ReactNode => (bionic ? <Bionic key={key} text={piece} /> : <Fragment key={key}>{piece}</Fragment>);
  if (search === "") return <>{plain(text, 0)}</>;
  const pieces: ReactNode[] = [];
  const lower = text.toLowerCase();
  const needle = search.toLowerCase();
  let at = 0;
  for (let found = lower.indexOf(needle); found !== -1; found = lower.indexOf(needle, found + needle.length)) {
    if (found > at) pieces.push(plain(text.slice(at, found), pieces.length));
    pieces.push(<mark key={pieces.length}>{text.slice(found, found + needle.length)}</mark>);
    at = found + needle.length;
  }
  if (at < text.length) pieces.push(plain(text.slice(at), pieces.length));
  return <>{pieces}</>;
}

export function ScriptParagraph({ text, search, bionic }: { text: string; search: string; bionic: boolean }) {
  const t = useTranslator();
  const trimmed = text.trim();
  const needle = search.trim();
  const star = starPart(trimmed);
  if (star) {
    return (
      <div className={`star-card star-${star.part}`}>
        <span className="star-label">{t(starLabels[star.part])}</span>
        <p><Marked text={star.rest} search={needle} bionic={bionic} /></p>
      </div>
    );
  }
  const heading = headingTitle(trimmed);
  if (heading !== null) return <h3 className="script-heading">{heading}</h3>;
  return <p><Marked text={trimmed} search={needle} bionic={bionic} /></p>;
}
