// Cuts a growing answer text into settled blocks (whole paragraphs and closed
// code fences) and the unsettled tail; scanning resumes where the last call
// settled, so each flush reads only the tail.
export interface Block {
  /** Offset of the block in the text: its stable identity while the text grows. */
  start: number;
  text: string;
}

export interface BlockSplit {
  text: string;
  blocks: Block[];
  settled: number;
}

export const emptySplit: BlockSplit = { text: "", blocks: [], settled: 0 };

const cutPoints = /```|\n[ \t\r]*\n/g;

export function splitBlocks(previous: BlockSplit, text: string): BlockSplit {
  const resume = text.startsWith(previous.text);
  const blocks = resume ? [...previous.blocks] : [];
  let cut = resume ? previous.settled : 0;
  let fenceOpen = false; // a settled cut is never inside a fence
  cutPoints.lastIndex = cut;
  for (let match = cutPoints.exec(text); match !== null; match = cutPoints.exec(text)) {
    const end = match.index + match[0].length;
    if (match[0] === "```") {
      fenceOpen = !fenceOpen;
      if (fenceOpen) continue;
    } else if (fenceOpen) {
      continue; // a blank line inside a fence
    }
    blocks.push({ start: cut, text: text.slice(cut, end) });
    cut = end;
  }
  return { text, blocks, settled: cut };
}

export type Segment =
  | { kind: "text"; text: string }
  | { kind: "code"; language: string; code: string };

/** A block cut at fenced code; an unterminated fence runs to the end. */
export function splitFences(block: string): Segment[] {
  const segments: Segment[] = [];
  let pos = 0;
  while (pos < block.length) {
    const open = block.indexOf("```", pos);
    if (open < 0) break;
    if (open > pos) segments.push({ kind: "text", text: block.slice(pos, open) });
    const close = block.indexOf("```", open + 3);
    const inner = block.slice(open + 3, close < 0 ? block.length : close);
    const lineBreak = inner.indexOf("\n");
    segments.push({
      kind: "code",
      language: (lineBreak < 0 ? inner : inner.slice(0, lineBreak)).trim(),
      code: lineBreak < 0 ? "" : inner.slice(lineBreak + 1).trimEnd(),
    });
    pos = close < 0 ? block.length : close + 3;
  }
  if (pos < block.length) segments.push({ kind: "text", text: block.slice(pos) });
  return segments;
}

export type Inline =
  | { kind: "text"; text: string }
  | { kind: "gap"; text: string }
  | { kind: "ref"; letter: "T" | "D"; number: number; text: string };

const inlineMarks = /\[FILL:[^\]\r\n]{1,200}\]|\[([TD])(\d{1,9})\]/g;

/** Text cut at fact gaps and at [Tn] / [Dn] references. */
export function splitInline(text: string): Inline[] {
  const pieces: Inline[] = [];
  let pos = 0;
  inlineMarks.lastIndex = 0;
  for (let match = inlineMarks.exec(text); match !== null; match = inlineMarks.exec(text)) {
    if (match.index > pos) pieces.push({ kind: "text", text: text.slice(pos, match.index) });
    pieces.push(match[1] ? { kind: "ref", letter: match[1] as "T" | "D", number: Number(match[2]), text: match[0] } : { kind: "gap", text: match[0] });
    pos = match.index + match[0].length;
  }
  if (pos < text.length) pieces.push({ kind: "text", text: text.slice(pos) });
  return pieces;
}
