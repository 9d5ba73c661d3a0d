import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import { boldLength, bionicPieces } from "./bionic";
import { matchPosition, paragraphAt, scriptWords, tokenize } from "./matcher";
import { parseSections, shownParagraphs, starPart } from "./sections";
import { advance } from "./use-time-scroll";

afterEach(cleanup);
// jsdom lays nothing out and has no element scrolling.
Element.prototype.scrollTo = function scrollTo() {};

describe("sections", () => {
  it("cuts blocks at blank lines and opens a section at each heading", () => {
    expect(parseSections("One.\n\nTwo.")).toEqual([{ title: "Pengantar", paragraphs: ["One.", "Two."] }]);
    expect(parseSections("   ")).toEqual([]);
    expect(parseSections("[Opening]\n\nHERE & NOW:\n\nHello.\n\nClosing:\n\nBye.")).toEqual([
      { title: "HERE & NOW", paragraphs: ["Hello.", "Closing:", "Bye."] },
    ]);
    expect(parseSections("Intro.\n\n[ Story ]\n\nIt began.")).toEqual([
      { title: "Pengantar", paragraphs: ["Intro."] },
      { title: "Story", paragraphs: ["It began."] },
    ]);
  });

  it("shows a section's paragraphs and filters by the search as typed", () => {
    const text = "Intro.\n\n[Story]\n\nThe Berlin move.\n\nA plain day.";
    const sections = parseSections(text);
    expect(shownParagraphs(text, sections, "Story", "")).toEqual(["The Berlin move.", "A plain day."]);
    expect(shownParagraphs(text, sections, "Semua", "berlin")).toEqual(["The Berlin move."]);
    // Blanks around the word must be there too.
    expect(shownParagraphs(text, sections, "Semua", " plain ")).toEqual(["A plain day."]);
    expect(shownParagraphs(text, sections, "Semua", " move ")).toEqual([]);
  });

  it.each([
    ["2. task - Ship it", { part: "task", rest: "Ship it" }],
    ["SITUATION: late", { part: "situation", rest: "late" }],
    ["4.result:done", { part: "result", rest: "done" }],
    ["3. action plan", null],
    ["2. situation: wrong number", null],
  ])("reads %j as a STAR part", (paragraph, expected) => {
    expect(starPart(paragraph)).toEqual(expected);
  });
});

describe("bionic print", () => {
  it("bolds the start of longer words only", () => {
    expect([1, 2, 3, 4, 5, 12, 13].map(boldLength)).toEqual([0, 0, 2, 2, 3, 5, 5]);
    expect(bionicPieces("ab abcd international!")).toEqual([
      { text: "ab", kind: "plain" },
      { text: " ", kind: "plain" },
      { text: "ab", kind: "bold" },
      { text: "cd", kind: "dim" },
      { text: " ", kind: "plain" },
      { text: "inter", kind: "bold" },
      { text: "national", kind: "dim" },
      { text: "!", kind: "plain" },
    ]);
  });
});

describe("voice matching", () => {
  const script = Array.from({ length: 80 }, (_, i) => `w${i}`);
  const heard = (...indices: number[]) => indices.map((i) => `w${i}`);

  it("moves past the best run near the position", () => {
    expect(matchPosition(script, heard(12, 13, 14, 15, 16), 10)).toBe(17);
    expect(matchPosition(script, heard(12, 13), 10)).toBe(10);
    expect(matchPosition(script, heard(5, 6, 7), 10)).toBe(10);
    // A run from up to four words back counts when it reaches past the position.
    expect(matchPosition(script, heard(6, 7, 8, 9, 10, 11), 10)).toBe(12);
    expect(matchPosition(script, heard(4, 5, 6, 7, 8, 9), 10)).toBe(10);
    // Fifty words ahead and beyond are never matched.
    expect(matchPosition(script, heard(60, 61, 62), 10)).toBe(10);
    expect(matchPosition(script, heard(57, 58, 59), 10)).toBe(60);
  });

  it("prefers the nearer of two equal runs and reads marks away", () => {
    const repeated = ["a", "b", "c", "x", "a", "b", "c"];
    expect(matchPosition(repeated, ["a", "b", "c"], 0)).toBe(3);
    expect(tokenize("Café, naïve—ŠKODA 42")).toEqual(["cafe", "naive", "skoda", "42"]);
    const words = scriptWords(["Saya Ana.", "", "Saya suka kopi."]);
    expect(words.starts).toEqual([0, 2, 2]);
    expect(paragraphAt(words.starts, 1)).toBe(0);
    expect(paragraphAt(words.starts, 3)).toBe(2);
    expect(paragraphAt(words.starts, 99)).toBe(2);
  });

  it("scrolls by time at a capped frame", () => {
    let position = 0;
    for (let i = 0; i < 10; i += 1) position = advance(position, 3, 0.1);
    expect(position).toBeCloseTo(72);
    expect(advance(0, 3, 0.5)).toBeCloseTo(7.2);
  });
});

describe("the view following the voice", () => {
  let bridge: ScriptedBridge;
  let follows: Array<ReturnType<typeof deferred>>;
  const script = "Saya Ana dari Bandung.\n\nSaya suka membangun produk data.\n\nTerima kasih atas waktunya.";

  beforeEach(async () => {
    bridge = scriptedBridge("overlay");
    follows = [];
    bridge.answer("teleprompter_voice_follow", () => {
      const call = deferred();
      follows.push(call);
      return call.promise;
    });
    bridge.answer("teleprompter_voice_stop", () => null);
    bridge.answer("assistant_save", (args) => args.config);
    await freshPage(bridge);
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId: "p", mode: "teleprompter" } });
    const { setTeleprompterConfig } = await import("../../foundation/stores/ui-preferences");
    setTeleprompterConfig({ enabled: true, text: script });
  });

  const started = () => bridge.calls.filter((c) => c.command === "teleprompter_voice_follow");
  const stopped = () => bridge.calls.filter((c) => c.command === "teleprompter_voice_stop").map((c) => c.args.id);
  const channelOf = (call: { args: Record<string, unknown> }) => (call.args.events as { id: number }).id;

  async function followAndPlay() {
    const { TeleprompterView } = await import("./TeleprompterView");
    render(<TeleprompterView />);
    fireEvent.click(screen.getByText("Ikuti suara"));
    fireEvent.click(screen.getByText("Gulir"));
    await act(settle);
  }

  it("starts one job, listens, moves on what it hears and restarts under a new id when the search changes", async () => {
    await followAndPlay();
    expect(started()).toHaveLength(1);
    const first = started()[0];
    expect(first.args.id).toMatch(/^[0-9a-f-]{36}$/u);
    expect(screen.getByText("Menyiapkan model lokal…")).toBeTruthy();

    await act(async () => bridge.callback(channelOf(first), { index: 0, message: null }));
    expect(screen.getByText("Mikrofon mendengarkan di perangkat")).toBeTruthy();
    await act(async () => bridge.callback(channelOf(first), { index: 1, message: "saya suka membangun" }));
    const marked = document.querySelector(".teleprompter-paragraph.is-current");
    expect(marked?.textContent).toContain("Saya suka membangun produk data.");

    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    fireEvent.change(screen.getByPlaceholderText(/Cari topik/u), { target: { value: "saya" } });
    await act(settle);
    expect(stopped()).toEqual([first.args.id]);
    expect(started()).toHaveLength(2);
    expect(started()[1].args.id).not.toBe(first.args.id);
  });

  it("a failed job shows its error and stops playing", async () => {
    await followAndPlay();
    await act(async () => follows[0].reject({ code: "VoiceFollow", messageId: "error.voiceFollow.model" }));
    await act(settle);
    expect(screen.getByRole("alert").textContent).toBe("Download the selected local model in Audio Settings first.");
    expect(screen.getByText("Gulir")).toBeTruthy();
    expect(started()).toHaveLength(1);
  });

  it("a script of two words cannot be followed", async () => {
    const { setTeleprompterConfig } = await import("../../foundation/stores/ui-preferences");
    setTeleprompterConfig({ text: "Halo semua" });
    const { TeleprompterView } = await import("./TeleprompterView");
    render(<TeleprompterView />);
    expect((screen.getByText("Ikuti suara").closest("button") as HTMLButtonElement).disabled).toBe(true);
  });
});
