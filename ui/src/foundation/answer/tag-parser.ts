// Splits a tagged answer into its display fields while it streams. Each chunk
// is read once; a tag cut between two chunks is held back until it is whole.
export const answerTags = ["type", "points", "script", "note", "answer_translation", "question_translation"] as const;
export type AnswerTag = (typeof answerTags)[number];

export interface ParsedAnswer {
  type: string;
  points: string;
  script: string;
  note: string;
  raw: string;
  answerTranslation?: string;
  questionTranslation?: string;
}

export const emptyAnswer: ParsedAnswer = Object.freeze({ type: "", points: "", script: "", note: "", raw: "" });

const knownTags: readonly string[] = answerTags.flatMap((tag) => [`<${tag}>`, `</${tag}>`]);
const couldBeTag = (buffer: string) => knownTags.some((tag) => tag.startsWith(buffer));
const isAnswerTag = (name: string): name is AnswerTag => (answerTags as readonly string[]).includes(name);

export interface AnswerTagParser {
  feed(chunk: string): void;
  getAnswer(): ParsedAnswer;
  reset(): void;
}

export function createAnswerTagParser(): AnswerTagParser {
  let activeTag: AnswerTag | null = null;
  let tagBuffer = "";
  let raw = "";
  let fields: Record<AnswerTag, string> = freshFields();

  function freshFields(): Record<AnswerTag, string> {
    return { type: "", points: "", script: "", note: "", answer_translation: "", question_translation: "" };
  }

  const content = (text: string) => {
    if (activeTag !== null) fields[activeTag] += text;
  };

  function closeBuffer(): void {
    const closing = tagBuffer.startsWith("</");
    const name = tagBuffer.slice(closing ? 2 : 1, -1).trim().toLowerCase();
    if (closing) {
      if (name === activeTag) activeTag = null;
    } else if (isAnswerTag(name)) {
      activeTag = name;
    }
    tagBuffer = "";
  }

  function feed(chunk: string): void {
    if (chunk === "") return;
    raw += chunk;
    let run = 0; // start of the plain text not yet handed to the active field
    for (let i = 0; i < chunk.length; i++) {
      const ch = chunk[i];
      if (tagBuffer === "") {
        if (ch === "<") {
          content(chunk.slice(run, i));
          tagBuffer = "<";
          run = i + 1;
        }
        continue;
      }
      tagBuffer += ch;
      run = i + 1;
      if (ch === ">") {
        closeBuffer();
      } else if (!couldBeTag(tagBuffer.toLowerCase())) {
        content(tagBuffer);
        tagBuffer = "";
      }
    }
    if (tagBuffer === "") content(chunk.slice(run));
  }

  function getAnswer(): ParsedAnswer {
    const text = (tag: AnswerTag) => fields[tag];
    const answer: ParsedAnswer = {
      type: text("type").trim(),
      points: text("points").trim(),
      script: text("script").trim(),
      note: text("note").trim(),
      raw,
    };
    const answerTranslation = text("answer_translation");
    const questionTranslation = text("question_translation");
    if (answerTranslation !== "") answer.answerTranslation = answerTranslation.trim();
    if (questionTranslation !== "") answer.questionTranslation = questionTranslation.trim();
    return answer;
  }

  function reset(): void {
    activeTag = null;
    tagBuffer = "";
    raw = "";
    fields = freshFields();
  }

  return { feed, getAnswer, reset };
}
