// How a script's text is cut for the view: blocks at blank lines, headings that
// open sections, STAR parts, and the paragraphs a section and a search show.
export interface ScriptSection {
  title: string;
  paragraphs: string[];
}

export const allSections = "Semua";
const introduction = "Pengantar";

const splitBlocks = (text: string) => text.split(/\n{2,}/u);
const bracketed = /^\[([^\n]*)\]$/u;
const capsHeading = /^([A-Z0-9\s,&/()\u2013-]{3,}):$/u;

/** The title of a heading block, or null for a paragraph. */
export function headingTitle(block: string): string | null {
  const trimmed = block.trim();
  const brackets = bracketed.exec(trimmed);
  if (brackets) return brackets[1].trim();
  const caps = capsHeading.exec(trimmed);
  return caps ? caps[1].trim() : null;
}

export function parseSections(text: string): ScriptSection[] {
  if (text.trim() === "") return [];
  const sections: ScriptSection[] = [];
  let current: ScriptSection = { title: introduction, paragraphs: [] };
  for (const raw of splitBlocks(text)) {
    const block = raw.trim();
    if (block === "") continue;
    const title = headingTitle(block);
    if (title === null) {
      current.paragraphs.push(block);
      continue;
    }
    if (current.paragraphs.length > 0) sections.push(current);
    current = { title, paragraphs: [] };
  }
  if (current.paragraphs.length > 0) sections.push(current);
  return sections;
}

/** What the view shows for the chosen section and search text. */
export function shownParagraphs(text: string, sections: ScriptSection[], section: string, search: string): string[] {
  const chosen = section === allSections ? undefined : sections.find((s) => s.title === section);
  const paragraphs = chosen ? chosen.paragraphs : text.trim() === "" ? [] : splitBlocks(text).filter((b) => b.trim() !== "");
  if (search.trim() === "") return paragraphs;
  const needle = search.toLowerCase();
  return paragraphs.filter((p) => p.toLowerCase().includes(needle));
}

export type StarPart = "situation" | "task" | "action" | "result";
const starParts: readonly StarPart[] = ["situation", "task", "action", "result"];

/** A STAR paragraph's part and the text after its label, or null. */
export function starPart(paragraph: string): { part: StarPart; rest: string } | null {
  const trimmed = paragraph.trim();
  for (const [index, part] of starParts.entries()) {
    const label = new RegExp(`^(?:${index + 1}\\.\\s*)?${part}\\s*[:-]`, "iu").exec(trimmed);
    if (label) return { part, rest: trimmed.slice(label[0].length).trim() };
  }
  return null;
}
