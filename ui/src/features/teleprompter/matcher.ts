// Voice following: the shown paragraphs as one word list, and the position in
// it that a recognised text moves to.
export interface ScriptWords {
  tokens: string[];
  starts: number[]; // each paragraph's first token index
}

const marks = /\p{M}+/gu;
const words = /[\p{L}\p{N}]+/gu;

/** NFKD, lower case, no combining marks, runs of letters and digits. */
export function tokenize(text: string): string[] {
  return text.normalize("NFKD").toLowerCase().replace(marks, "").match(words) ?? [];
}

export function scriptWords(paragraphs: readonly string[]): ScriptWords {
  const tokens: string[] = [];
  const starts: number[] = [];
  for (const paragraph of paragraphs) {
    starts.push(tokens.length);
    tokens.push(...tokenize(paragraph));
  }
  return { tokens, starts };
}

const heardTokens = 40;
const lookBehind = 4;
const lookAhead = 50;
const minRun = 3;

/** The word after the best run of the heard text near `position`, else `position`. */
export function matchPosition(script: readonly string[], heard: readonly string[], position: number): number {
  const tail = heard.slice(-heardTokens);
  if (tail.length < minRun || position >= script.length) return position;
  const from = Math.max(0, position - lookBehind);
  const to = Math.min(script.length, position + lookAhead);
  let best = 0;
  let result = position;
  for (let m = from; m < to; m += 1) {
    for (let k = 0; k < tail.length - 2; k += 1) {
      if (tail[k] !== script[m]) continue;
      let run = 1;
      while (k + run < tail.length && m + run < to && tail[k + run] === script[m + run]) run += 1;
      if (run < minRun || m + run <= position) continue;
      const score = run * 60 - Math.abs(m - position);
      if (score > best) {
        best = score;
        result = m + run;
      }
    }
  }
  return result;
}

/** The paragraph that holds the word at `position`. */
export function paragraphAt(starts: readonly number[], position: number): number {
  const beyond = starts.findIndex((start) => start > position);
  return beyond === -1 ? Math.max(starts.length - 1, 0) : Math.max(beyond - 1, 0);
}
