import { describe, expect, it } from "vitest";
import { freshTracker, insertFollowUp, mayAskFollowUp } from "./follow-up-tracker";
import { isRepeatRequest } from "./repeat-request";
import { chooseVoice, portraitVariant } from "./voice-choice";

describe("repeat requests", () => {
  it.each([
    ["Bisa diulangi pertanyaannya?", true],
    ["Maaf, bisa diulang lagi ya", true],
    ["Pertanyaannya apa tadi?", true],
    ["Sorry, could you repeat the question please?", true],
    ["Ｃould you repeat that?", true],
    ["What was the question", true],
    ["I didn't catch that. Repeat please", true],
    ["I would repeat the experiment to verify it.", false],
    ["Saya ulangi, saya insinyur data.", false],
    ["", false],
  ])("%s", (answer, expected) => {
    expect(isRepeatRequest(answer)).toBe(expected);
  });
});

describe("follow-ups", () => {
  it("asks at most two, never right after a follow-up nor for a planned question", () => {
    let questions = ["Q1", "Q2", "Q3", "Q4"];
    let tracker = freshTracker();
    const counts: string[] = [];
    for (let index = 0; index < questions.length; index += 1) {
      counts.push(`${index + 1} / ${questions.length}`);
      if (index === questions.length - 1) break;
      if (!mayAskFollowUp(tracker, index)) continue;
      const grown = insertFollowUp(questions, index, `Follow-up after ${questions[index]}`, tracker);
      if (grown) ({ questions, tracker } = grown);
    }
    expect(questions).toEqual(["Q1", "Follow-up after Q1", "Q2", "Follow-up after Q2", "Q3", "Q4"]);
    expect(counts).toContain("2 / 5");
    expect(counts).toContain("4 / 6");
    expect(insertFollowUp(["Why us?", "Q2"], 0, " why US? ", freshTracker())).toBeNull();
  });
});

describe("voice choice", () => {
  const flite = ["kal", "slt", "rms", "awb"].map((name) => ({ name, lang: "en-US", localService: false }));
  it("takes on-device voices the engine reports as remote only when told", () => {
    expect(chooseVoice(flite, "en")).toBeNull();
    expect(chooseVoice(flite, "en", true)?.name).toBe("kal");
    expect(chooseVoice(flite, "id", true)).toBeNull();
  });
  it("prefers natural voices, then the full tag", () => {
    const voices = [
      { name: "Other", lang: "en_GB", localService: true },
      { name: "Plain", lang: "en-US", localService: true },
      { name: "Ava Natural", lang: "en-AU", localService: true },
    ];
    expect(chooseVoice(voices, "en")?.name).toBe("Ava Natural");
    expect(chooseVoice(voices.slice(0, 2), "en")?.name).toBe("Plain");
  });
  it("draws the portrait from the voice name", () => {
    expect(portraitVariant("Microsoft Andika Online")).toBe("masculine");
    expect(portraitVariant("microsoft zira")).toBe("feminine");
    expect(portraitVariant("kal")).toBe("neutral");
  });
});

import { planIdOf } from "./run-records";

describe("run records", () => {
  it("decodes the plan id of a percent-encoded address", () => {
    expect(planIdOf("?plan=%7B0F8FAD5B-D9CB-469F-A165-70867728950E%7D")).toBe("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    expect(planIdOf("?plan=urn%3Auuid%3Aab")).toBe("urn:uuid:ab");
    expect(planIdOf("")).toBeNull();
  });
});
