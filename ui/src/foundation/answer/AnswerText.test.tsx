import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { blockRenders, StreamingAnswerBody, AnswerBody, type AnswerLinks } from "./AnswerText";
import { emptySplit, splitBlocks, splitFences, splitInline } from "./blocks";

afterEach(cleanup);

const passage = { citation: "D1", documentId: "d", title: "Notes", excerpt: "e", paragraph: 1 };
const links: AnswerLinks = { sources: [passage], turns: new Set([3]), turnPrefix: "live-transcript" };

describe("block splitting", () => {
  const answer = "First para.\n \nSecond ```js\na\n\nb\n``` after\n\nThird";

  it("settles paragraphs and closed fences, and gives the same blocks however the text grew", () => {
    const whole = splitBlocks(emptySplit, answer);
    expect(whole.blocks.map((b) => b.text)).toEqual(["First para.\n \n", "Second ```js\na\n\nb\n```", " after\n\n"]);
    expect(answer.slice(whole.settled)).toBe("Third");
    let grown = emptySplit;
    for (let i = 1; i <= answer.length; i++) grown = splitBlocks(grown, answer.slice(0, i));
    expect(grown).toEqual(whole);
  });

  it("keeps an unterminated fence unsettled, and rescans a text that does not extend the last", () => {
    const open = splitBlocks(emptySplit, "Intro\n\n```py\nx = 1\n\ny = 2");
    expect(open.blocks.map((b) => b.text)).toEqual(["Intro\n\n"]);
    expect(splitFences(open.text.slice(open.settled))).toEqual([{ kind: "code", language: "py", code: "x = 1\n\ny = 2" }]);
    expect(splitBlocks(open, "Other\n\nrest").blocks).toEqual([{ start: 0, text: "Other\n\n" }]);
  });

  it.each([
    ["a fact gap of 200 characters", `[FILL:${"x".repeat(200)}]`, ["gap"]],
    ["a fact gap of 201 characters", `[FILL:${"x".repeat(201)}]`, ["text"]],
    ["a fact gap across a line break", "[FILL:a\nb]", ["text"]],
    ["references of 1 and 9 digits", "[D1] and [T123456789]", ["ref", "text", "ref"]],
    ["a reference of 10 digits", "[D1234567890]", ["text"]],
  ])("%s", (_, text, kinds) => {
    expect(splitInline(text).map((p) => p.kind)).toEqual(kinds);
  });
});

describe("answer text", () => {
  it("draws a settled block once while the tail grows", () => {
    const first = "Settled one.\n\nSettled two.\n\nTail";
    const view = render(<StreamingAnswerBody text={first} links={links} />);
    blockRenders.count = 0;
    view.rerender(<StreamingAnswerBody text={`${first} grows`} links={links} />);
    view.rerender(<StreamingAnswerBody text={`${first} grows more`} links={links} />);
    expect(blockRenders.count).toBe(2);
    expect(screen.getByText("Tail grows more")).toBeTruthy();
  });

  it("shows outside markup as text and links only what the view offers", () => {
    const { container } = render(
      <AnswerBody text={'<img src=x onerror="alert(1)"> [D1] [D2] [T3] [T4]\n```\ncode\n```'} links={links} />,
    );
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(screen.getByRole("button", { name: "[D1]" })).toBeTruthy();
    expect(screen.getByText("[D2]").getAttribute("title")).toMatch(/tidak tersedia/);
    expect(screen.getByRole("button", { name: "[T3]" })).toBeTruthy();
    expect(screen.getByText("[T4]").tagName).toBe("SPAN");
    expect(container.querySelector("a[href]")).toBeNull();
    expect(container.querySelector(".answer-code-language")?.textContent).toBe("code");
  });
});
