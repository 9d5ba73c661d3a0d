import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { InterviewPlan } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

describe("the plan's reminder block", () => {
  let bridge: ScriptedBridge;
  let plan: (patch?: Partial<InterviewPlan>) => InterviewPlan;
  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    const { installPageTexts } = await import("../../pages/dictionary");
    installPageTexts();
    const { newInterviewPlan } = await import("../../foundation/stores/interviews");
    const base = { ...newInterviewPlan("p"), id: "plan-1", status: "scheduled" as const, scheduledAt: Date.UTC(2027, 0, 5, 9) };
    plan = (patch = {}) => ({ ...base, ...patch });
    bridge.answer("reminder_list", () => [{ planId: "other", enabled: true, minutesBefore: 60 }]);
    bridge.answer("reminder_save", () => null);
    bridge.answer("interview_export_calendar", () => null);
  });
  const mount = async (p: InterviewPlan, savedClean = true) => {
    const { PlanReminders } = await import("./PlanReminders");
    const view = render(<PlanReminders plan={p} savedClean={savedClean} />);
    await act(settle);
    return view;
  };
  const control = (name: string) => screen.getByRole(name === "Reminder" ? "switch" : "button", { name }) as HTMLInputElement;

  it("starts off at 15 minutes without a stored reminder and saves what the user set", async () => {
    await mount(plan());
    expect(control("Reminder").checked).toBe(false);
    expect((screen.getByLabelText("Session reminder time") as HTMLSelectElement).value).toBe("15");
    fireEvent.click(control("Reminder"));
    fireEvent.change(screen.getByLabelText("Session reminder time"), { target: { value: "30" } });
    fireEvent.click(control("Save reminder"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Reminder saved"));
    expect(bridge.calls.find((c) => c.command === "reminder_save")?.args).toEqual({ reminder: { planId: "plan-1", enabled: true, minutesBefore: 30 } });
    fireEvent.click(control("Export calendar"));
    expect(bridge.calls.at(-1)).toEqual({ command: "interview_export_calendar", args: { planId: "plan-1" } });
  });

  it("takes the plan's stored reminder", async () => {
    bridge.answer("reminder_list", () => [{ planId: "plan-1", enabled: true, minutesBefore: 5 }]);
    await mount(plan());
    await waitFor(() => expect(control("Reminder").checked).toBe(true));
    expect((screen.getByLabelText("Session reminder time") as HTMLSelectElement).value).toBe("5");
  });

  it.each([
    ["a draft", { status: "draft" as const }, true],
    ["a plan without a time", { scheduledAt: null }, true],
    ["unsaved changes", {}, false],
  ])("keeps %s from reminding or exporting", async (_, patch, savedClean) => {
    await mount(plan(patch), savedClean);
    expect(control("Reminder").disabled).toBe(true);
    expect(control("Export calendar").disabled).toBe(true);
    expect(screen.getByText("Save a date and time with Scheduled status first.")).toBeTruthy();
  });

  it("shows a refused save and keeps the edited reminder", async () => {
    bridge.answer("reminder_save", () => Promise.reject({ code: "Validation", messageId: "error.internal", details: "Simpan rencana terlebih dahulu." }));
    await mount(plan());
    fireEvent.click(control("Reminder"));
    fireEvent.click(control("Save reminder"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("Save the plan first."));
    expect(control("Reminder").checked).toBe(true);
  });
});
