// The cost of one recognised text in voice following (tokenise it, match it,
// find its paragraph) over a 200,000-byte script against a 2,000-byte one: it
// must not grow with the script. The one-off tokenisation of the long script
// beside it.
//
//   npx vitest bench --run bench/voice-follow.bench.ts
import { bench, describe } from "vitest";
import { matchPosition, paragraphAt, scriptWords, tokenize } from "../src/features/teleprompter/matcher";

const sentence = "Saya memimpin migrasi layanan pembayaran ke PostgreSQL dan menurunkan latensi p99 secara nyata. ";

function script(bytes: number): string[] {
  const paragraphs: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const paragraph = `${i} ${sentence.repeat(3)}`;
    paragraphs.push(paragraph);
    size += paragraph.length + 2;
  }
  return paragraphs;
}

const short = scriptWords(script(2_000));
const long = scriptWords(script(200_000));
const longText = script(200_000);
// A window's text, heard where the reader is: midway for the long script.
const heard = "memimpin migrasi layanan pembayaran ke postgresql dan menurunkan latensi";

function follow(words: ReturnType<typeof scriptWords>, position: number): number {
  const next = matchPosition(words.tokens, tokenize(heard), position);
  return paragraphAt(words.starts, next);
}

describe("one recognised text", () => {
  bench("2,000-byte script", () => {
    follow(short, Math.floor(short.tokens.length / 2));
  });
  bench("200,000-byte script", () => {
    follow(long, Math.floor(long.tokens.length / 2));
  });
});

describe("once per change of the shown paragraphs", () => {
  bench("tokenise the 200,000-byte script", () => {
    scriptWords(longText);
  });
});
