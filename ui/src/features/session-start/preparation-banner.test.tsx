import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

let bridge: ScriptedBridge;
const profile = { id: "p1", name: "Rina", jobTitle: "Data Engineer", resumeDigest: "", resumeContent: "", notes: "", jobDescription: "" };
const plan = { id: "plan-1", profileId: "p1", title: "Acme", position: "", vacancy: "", status: "draft" };

beforeEach(async () => {
  bridge = scriptedBridge("settings");
  bridge.answer("profile_list", () => [profile]);
  bridge.answer("interview_list", () => [plan]);
  bridge.answer("company_list", () => []);
  Element.prototype.scrollIntoView = () => {};
});

const intentOf = (fields: Record<string, unknown>) => ({ id: "i1", profileId: "p1", planId: "plan-1", createdAt: Date.now(), ...fields });

/** The banner, with the field the intent names shown on its tab. */
async function mount(intent: Record<string, unknown>) {
  await freshPage(bridge, { mirtoai_locale: "en-US", parlune_preparation_v1: JSON.stringify(intent) });
  (await import("../../pages/dictionary")).installPageTexts();
  const { PreparationBanner } = await import("./PreparationBanner");
  const { useStore } = await import("../../foundation/store/use-store");
  const ui = await import("../../foundation/stores/ui-preferences");
  function Field() {
    const tab = useStore(ui.uiPreferences, (s) => s.activeSettingsTab);
    return tab === intent.target ? <input aria-label="field" data-preparation-field={String(intent.field)} /> : null;
  }
  render(<><PreparationBanner /><Field /></>);
  await act(settle);
  await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  return {
    tab: () => ui.uiPreferences.getState().activeSettingsTab,
    stored: () => JSON.parse(localStorage.getItem("parlune_preparation_v1") ?? "null"),
    interviews: (await import("../../foundation/stores/interviews")).interviews,
    profileDrafts: (await import("../../foundation/stores/profile-drafts")).profileDrafts,
  };
}

describe("preparation return banner", () => {
  it.each([
    { target: "profile", field: "resumeDigest", profileId: "p1" },
    { target: "profile", field: "name", profileId: "gone" },
    { target: "interviews", field: "vacancy", planId: "plan-1" },
    { target: "interviews", field: "plan", planId: "gone" },
  ])("opens $target for $field and focuses the field", async (fields) => {
    const page = await mount(intentOf(fields));
    expect(page.tab()).toBe(fields.target);
    expect(document.activeElement).toBe(screen.getByLabelText("field"));
    expect(screen.getByRole("status").textContent).toContain("Complete your information before starting.");
    if (fields.target === "profile") {
      const editing = page.profileDrafts.getState().editingId;
      if (fields.profileId === "p1") expect(editing).toBe("p1");
      else expect(page.profileDrafts.getState().drafts[editing!]).toMatchObject({ name: "" });
    } else {
      const { editingPlanId, planDrafts } = page.interviews.getState();
      if (fields.planId === "plan-1") expect(planDrafts[editingPlanId!]).toMatchObject({ value: { id: "plan-1" }, dirty: false });
      else expect(planDrafts[editingPlanId!]?.value).toMatchObject({ profileId: "p1", position: "Data Engineer" });
    }
  });

  it.each([
    { name: "without a way back to the analysis", intent: { target: "profile", field: "jobTitle" }, link: "Back to preparation", tab: "workspace", left: null },
    { name: "from a plan's analysis to the profile", intent: { target: "profile", field: "resumeDigest", returnToAnalysis: true }, link: "Back to analysis", tab: "interviews",
      left: { target: "interviews", field: "analysis", planId: "plan-1", returnToAnalysis: true } },
    { name: "back at the analysis", intent: { target: "interviews", field: "analysis", returnToAnalysis: true }, link: "Back to analysis", tab: "interviews", left: null },
  ])("its link $name", async ({ intent, link, tab, left }) => {
    const page = await mount(intentOf(intent));
    fireEvent.click(screen.getByRole("button", { name: link }));
    await act(settle);
    expect(page.tab()).toBe(tab);
    if (left === null) {
      expect(page.stored()).toBeNull();
      expect(screen.queryByRole("status")).toBeNull();
    } else expect(page.stored()).toMatchObject({ ...left, id: expect.not.stringMatching(/^i1$/) });
  });
});
