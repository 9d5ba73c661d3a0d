// Bionic print: the start of each longer word bold, the rest dimmed.
export interface BionicPiece {
  text: string;
  kind: "plain" | "bold" | "dim";
}

const runs = /\s+|[^\w\s]+|\w+/gu;

/** Bold letters of a word: 2 for 3 or 4 letters, else ceil(0.45 × length) up to 5. */
export function boldLength(length: number): number {
  if (length <= 2) return 0;
  if (length <= 4) return 2;
  return Math.min(Math.ceil(length * 0.45), 5);
}

export function bionicPieces(text: string): BionicPiece[] {
  const pieces: BionicPiece[] = [];
  for (const [run] of text.matchAll(runs)) {
    const bold = /^\w/u.test(run) ? boldLength(run.length) : 0;
    if (bold === 0) {
      pieces.push({ text: run, kind: "plain" });
      continue;
    }
    pieces.push({ text: run.slice(0, bold), kind: "bold" }, { text: run.slice(bold), kind: "dim" });
  }
  return pieces;
}
