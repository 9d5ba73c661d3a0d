import { beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";

beforeEach(() => freshPage(null));

async function page() {
  const { assistantConfig } = await import("../../foundation/stores/assistant-config");
  const copy = await import("./reading-copy");
  const { scriptStore, newScript } = await import("./script-store");
  const { interviews, newInterviewPlan } = await import("../../foundation/stores");
  const configure = (patch: object) => assistantConfig.setState({ config: { ...assistantConfig.getState().config, ...patch } });
  return { ...copy, configure, scriptStore, newScript, interviews, newInterviewPlan };
}

describe("the reading copy", () => {
  it("drops fence lines and bold marks, refuses a blank text and closes when the context changes", async () => {
    const { openReadingCopy, readingCopy, readingText, configure } = await page();
    expect(readingText("```ts\nconst a = 1;\n```\n\n**Halo** dunia **besar**  ")).toBe("const a = 1;\n\nHalo dunia besar");
    expect(openReadingCopy("```\n```", "Jawaban AI")).toBe(false);
    expect(readingCopy.getState().copy).toBeNull();

    configure({ profileId: "p", mode: "interview" });
    expect(openReadingCopy("Halo.", "Jawaban AI")).toBe(true);
    const first = readingCopy.getState().copy!;
    openReadingCopy("Lagi.", "Jawaban AI");
    expect(readingCopy.getState().copy!.id).not.toBe(first.id);
    configure({ answerLength: "detailed" });
    expect(readingCopy.getState().copy?.text).toBe("Lagi.");
    configure({ mode: "technical" });
    expect(readingCopy.getState().copy).toBeNull();
  });

  it("introduces with the plan's script of this profile, else the selected one", async () => {
    const { introductionText, configure, scriptStore, newScript, interviews, newInterviewPlan } = await page();
    const script = (id: string, selected: boolean) => ({ ...newScript("p"), id, selected, content: `script ${id}` });
    scriptStore.setState({ profileId: "p", scripts: [script("a", true), script("b", false)] });
    interviews.setState({ plans: [{ ...newInterviewPlan("p"), id: "plan", introductionScriptId: "b" }] });
    configure({ profileId: "p", interviewPlanId: null });
    expect(introductionText()).toBe("script a");
    configure({ interviewPlanId: "plan" });
    expect(introductionText()).toBe("script b");
    interviews.setState({ plans: [{ ...newInterviewPlan("q"), id: "plan", introductionScriptId: "b" }] });
    expect(introductionText()).toBe("script a");
    configure({ profileId: "other" });
    expect(introductionText()).toBe("");
  });
});
