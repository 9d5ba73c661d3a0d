import { describe, expect, it } from "vitest";
import { createAnswerTagParser, type ParsedAnswer } from "./tag-parser";

function parse(...chunks: string[]): ParsedAnswer {
  const parser = createAnswerTagParser();
  for (const chunk of chunks) parser.feed(chunk);
  return parser.getAnswer();
}

describe("answer tag parser", () => {
  it.each([
    ["a tag split over two deltas", ["<scr", "ipt>Hello there</script>"], { script: "Hello there" }],
    ["two opening brackets make the run plain", ["<<script>x</script>"], { script: "" }],
    ["capitals and mixed case", ["<SCRIPT>a</Script><Points>b</POINTS>"], { script: "a", points: "b" }],
    ["text outside every tag stays in raw only", ["pre <type>T</type> mid <note>n</note> post"], { type: "T", note: "n", script: "" }],
    ["an opening tag switches fields; the earlier closing does nothing", ["<script>a<points>b</script>c</points>d"], { script: "a", points: "bc" }],
    ["an unknown tag is text", ["<script>x <b>y</b> < z</script>"], { script: "x <b>y</b> < z" }],
    ["a prefix closed early is dropped", ["<script>a<scr>b<>c</script>"], { script: "abc" }],
    ["white space inside a tag name", ["< script >x</ script >"], { script: "" }],
    ["translations appear once they hold text", ["<answer_translation> hai </answer_translation><question_translation></question_translation>"], { answerTranslation: "hai" }],
  ])("%s", (_, chunks, fields) => {
    const answer = parse(...chunks);
    expect(answer).toMatchObject(fields);
    expect(answer.raw).toBe(chunks.join(""));
  });

  it("keeps a split tag out of every field until it is whole", () => {
    const parser = createAnswerTagParser();
    parser.feed("<script>Hi <");
    expect(parser.getAnswer().script).toBe("Hi");
    parser.feed("/scri");
    expect(parser.getAnswer().script).toBe("Hi");
    parser.feed("pt>tail");
    expect(parser.getAnswer()).toMatchObject({ script: "Hi" });
  });

  it("gives the one-chunk result however the text is cut", () => {
    const fixtures = [
      "intro <type>INTERVIEW</type>\n<script>I led <b> the ```py\nx<y\n``` work.</script><points>- a\n- b</points><note>n</note>",
      "<<type>>x</TYPE><answer_translation>t</answer_translation><question_translation>q</question_translation>",
      "<script>a<<script>b</sc</script>c<points>d",
    ];
    for (const text of fixtures) {
      const whole = parse(text);
      for (let cut = 0; cut <= text.length; cut++) expect(parse(text.slice(0, cut), text.slice(cut))).toEqual(whole);
      expect(parse(...text.split(""))).toEqual(whole);
    }
  });

  it("forgets everything on reset", () => {
    const parser = createAnswerTagParser();
    parser.feed("<script>old <scr");
    parser.reset();
    parser.feed("ipt>new");
    expect(parser.getAnswer()).toEqual({ type: "", points: "", script: "", note: "", raw: "ipt>new" });
  });
});
