import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { InterviewPlan } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import type { AnalysisRequirement, JobAnalysisView } from "./analysis-view";

const plan = { id: "plan-1", profileId: "prof-1", position: "Backend engineer", updatedAt: 10, sessionMode: "interview" } as InterviewPlan;
const requirement = (id: string, status: AnalysisRequirement["status"] = "supported"): AnalysisRequirement => ({
  id, requirement: `Requirement ${id}`, status, explanation: `Why ${id}`, question: status === "clarify" ? `Ask ${id}?` : "",
  vacancyEvidence: { paragraphId: "v1", quote: `Job quote ${id}` },
  profileEvidence: status === "unverified" ? [] : [{ paragraphId: "p1", quote: `Profile quote ${id}` }],
});
const snapshot = {
  ruleVersion: 1, planId: "plan-1", profileId: "prof-1", profileName: "Dita", position: "Backend engineer", stage: "", language: "en-US",
  profile: [{ id: "p1", text: "Profile" }], vacancy: [{ id: "v1", text: "Job" }],
};
const view = (fingerprint = "f1", ids = ["r1", "r2", "r3", "r4", "r5"]): JobAnalysisView => ({
  profileName: "Dita", fingerprint, issue: null,
  analysis: {
    id: "a1", fingerprint: "f1", createdAt: 1_700_000_000_000, selectedIds: [], snapshot,
    output: { scopeNote: "", requirements: ids.map((id, i) => requirement(id, (["supported", "clarify", "unverified"] as const)[i % 3])) },
  },
});

let bridge: ScriptedBridge;
async function mount(answers: Record<string, (args: Record<string, unknown>) => unknown>, savedClean = true) {
  bridge = scriptedBridge();
  for (const [name, answer] of Object.entries(answers)) bridge.answer(name, answer);
  await freshPage(bridge);
  const { installPageTexts } = await import("../../pages/dictionary");
  installPageTexts();
  const { JobAnalysisSection } = await import("./JobAnalysisSection");
  const locale = (await import("../../foundation/i18n/locale-store")).localeStore;
  const props = { plan, savedClean, disabled: false, onVacancy: () => undefined };
  const shown = render(<JobAnalysisSection {...props} />);
  await act(settle);
  return { ...shown, locale, rerender: (next: Partial<typeof props>) => shown.rerender(<JobAnalysisSection {...props} {...next} />) };
}
const calls = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => c.args);
const boxes = () => screen.getAllByRole("checkbox") as HTMLInputElement[];

afterEach(cleanup);

describe("the job analysis section", () => {
  it("loads only a saved, clean plan, and again in the other language", async () => {
    const dirty = await mount({ job_analysis_get: () => view() }, false);
    expect(calls("job_analysis_get")).toEqual([]);
    expect(screen.getByText("Save plan changes before analyzing.")).toBeTruthy();
    dirty.unmount();

    const { locale } = await mount({ job_analysis_get: () => view() });
    await act(async () => { locale.getState().setLocale("id-ID"); await settle(); });
    expect(calls("job_analysis_get")).toEqual([{ planId: "plan-1", language: "en-US" }, { planId: "plan-1", language: "id-ID" }]);
    expect(screen.getByText("Analisis ulang")).toBeTruthy();
  });

  it("stops ticks at four and prepares the practice with them", async () => {
    await mount({ job_analysis_get: () => view(), job_analysis_select: () => view(), show_practice: () => null });
    for (const box of boxes().slice(0, 4)) fireEvent.click(box);
    expect(boxes().map((b) => b.checked)).toEqual([true, true, true, true, false]);
    expect(boxes()[4].disabled).toBe(true);
    expect(screen.getByText("Practice topics 4/4")).toBeTruthy();
    fireEvent.click(boxes()[1]);
    fireEvent.click(boxes()[4]);
    await act(async () => { fireEvent.click(screen.getByText("Prepare practice")); await settle(); });
    expect(calls("job_analysis_select")).toEqual([
      { selection: { planId: "plan-1", analysisId: "a1", fingerprint: "f1", selectedIds: ["r1", "r3", "r4", "r5"], language: "en-US" } },
    ]);
    expect(calls("show_practice")).toEqual([{ planId: "plan-1" }]);
  });

  it("shows an older analysis as changed, locks its ticks and analyses again by force", async () => {
    await mount({ job_analysis_get: () => view("f2"), job_analysis_start: () => view("f2") });
    expect(screen.getByText("Sources changed | older analysis")).toBeTruthy();
    expect(boxes().every((b) => b.disabled)).toBe(true);
    expect((screen.getByText("Prepare practice") as HTMLButtonElement).disabled).toBe(true);
    await act(async () => { fireEvent.click(screen.getByText("Analyze again")); await settle(); });
    expect(calls("job_analysis_start")[0]).toMatchObject({ request: { planId: "plan-1", language: "en-US", force: true } });
  });

  it("cancels a running analysis when the plan is left and drops its late answer", async () => {
    const late = deferred<JobAnalysisView>();
    const { rerender, unmount } = await mount({
      job_analysis_get: () => ({ profileName: "Dita", fingerprint: "f1" }), job_analysis_start: () => late.promise, job_analysis_cancel: () => null,
    });
    await act(async () => { fireEvent.click(screen.getByText("Analyze")); await settle(); });
    const requestId = (calls("job_analysis_start")[0].request as { requestId: string }).requestId;
    expect(calls("job_analysis_start")[0]).toMatchObject({ request: { force: false } });
    expect(screen.getByText("Reading requirements and checking profile evidence…")).toBeTruthy();
    rerender({ plan: { ...plan, updatedAt: 11 } });
    await act(settle);
    expect(calls("job_analysis_cancel")).toEqual([{ requestId }]);
    await act(async () => { late.resolve(view()); await settle(); });
    expect(screen.queryByText("Requirement r1")).toBeNull();
    expect(screen.getByText("Analyze")).toBeTruthy();
    unmount();
    expect(calls("job_analysis_cancel")).toHaveLength(1);
  });

  it("shows a failure by the reason in its details, never a bare id", async () => {
    for (const [details, text] of [
      ["analysis.busy", "An earlier analysis is still finishing. Try again shortly."],
      ["analysis.timeout", "The analysis timed out. Try again."],
    ] as const) {
      const shown = await mount({ job_analysis_get: () => Promise.reject({ code: "Invalid", messageId: "error.generic", details }) });
      expect(screen.getByRole("alert").textContent).toBe(text);
      shown.unmount();
    }
    await mount({ job_analysis_get: () => Promise.reject({ code: "Invalid", messageId: "error.generic", details: "analysis.plan" }) });
    expect(screen.getByRole("alert").textContent).toBe("Something went wrong. Try again.");
  });

  it("offers the repair of a view's issue and shows the evidence of the chosen requirement", async () => {
    const shown = await mount({ job_analysis_get: () => ({ profileName: "Dita", fingerprint: "f1", issue: "profile" }) });
    expect(screen.getByText("Add experience or facts to this profile first.")).toBeTruthy();
    expect((screen.getByText("Analyze") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByText("Complete profile"));
    const intent = JSON.parse(localStorage.getItem("parlune_preparation_v1") ?? "{}");
    expect(intent).toMatchObject({ target: "profile", planId: "plan-1", profileId: "prof-1", field: "resumeDigest", returnToAnalysis: true });
    shown.unmount();

    await mount({ job_analysis_get: () => view() });
    const panel = () => document.querySelector("[aria-live='polite']")?.textContent ?? "";
    expect(panel()).toContain("Job quote r1");
    fireEvent.click(screen.getByText("Requirement r3"));
    expect(panel()).toContain("Not documented in these profile sources.");
    fireEvent.click(screen.getByText("Requirement r2"));
    expect(panel()).toContain("Ask r2?");
  });
});
