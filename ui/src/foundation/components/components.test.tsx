import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import { placeInBounds } from "./panel-placement";
import { statusTone } from "./status-tone";

afterEach(cleanup);

describe("reminder notices", () => {
  let bridge: ScriptedBridge;
  let notices: typeof import("./reminder-notices");
  beforeEach(async () => {
    bridge = scriptedBridge("overlay");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    notices = await import("./reminder-notices");
  });
  const notice = (planId: string, title = planId) => ({ planId, title, scheduledAt: Date.UTC(2026, 0, 5, 9, 30), nativeSent: true });

  it("keeps the last five, one per plan, a repeat moving to the end", () => {
    for (const id of ["a", "b", "c", "d", "e", "f"]) notices.pushReminder(notice(id));
    expect(notices.reminderNotices.getState().notices.map((n) => n.planId)).toEqual(["b", "c", "d", "e", "f"]);
    notices.pushReminder(notice("c", "again"));
    expect(notices.reminderNotices.getState().notices.map((n) => n.title)).toEqual(["b", "d", "e", "f", "again"]);
  });

  it("shows the oldest notice, opens the schedule and dismisses it; a failure becomes the answer error", async () => {
    const { ReminderBanner } = await import("./ReminderBanner");
    const { liveSession } = await import("../stores/live-session");
    notices.pushReminder({ ...notice("a", "<b>HR call</b>"), nativeSent: false });
    notices.pushReminder(notice("b", "Second"));
    render(<ReminderBanner />);
    expect(screen.getByText("<b>HR call</b>").tagName).toBe("STRONG");
    // It stands in the notice stack, out of the page's flow, with one close button.
    expect(screen.getByRole("status").parentElement?.className).toBe("notice-stack");
    expect(screen.getAllByRole("button", { name: /dismiss/i })).toHaveLength(1);
    expect(screen.getByText(/Desktop notification not delivered$/)).toBeTruthy();
    bridge.answer("show_settings", () => Promise.reject({ code: "Window", messageId: "error.window", details: "no window" }));
    fireEvent.click(screen.getByRole("button", { name: "Open schedule" }));
    await settle();
    expect(bridge.calls[0]).toEqual({ command: "show_settings", args: { page: "interviews" } });
    expect(liveSession.getState().generationError).toBe("no window");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss reminder" }));
    expect(screen.getByText("Second")).toBeTruthy();
  });
});

describe("status tone", () => {
  it.each([
    ["completed", "success"], ["connected", "success"], ["scheduled", "active"], ["checking", "active"],
    ["review", "waiting"], ["warning", "waiting"], ["expired", "danger"], ["Completed", "neutral"],
    ["toString", "neutral"], ["", "neutral"],
  ])("%s is %s", (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });
});

describe("panel placement in the overlay", () => {
  const bounds = { left: 0, top: 0, right: 680, bottom: 360, width: 680 };
  it.each([
    { name: "under its anchor", anchor: { left: 40, top: 4, right: 80, bottom: 36, width: 40 }, width: 344, expected: { left: 40, top: 40, maxHeight: 312 } },
    { name: "pulled left to end 8 px inside", anchor: { left: 600, top: 4, right: 640, bottom: 36, width: 40 }, width: 344, expected: { left: 328, top: 40 } },
    { name: "no wider than the bounds less the margins", anchor: { left: 0, top: 4, right: 40, bottom: 36, width: 40 }, width: 900, expected: { left: 8 } },
  ])("$name", ({ anchor, width, expected }) => {
    expect(placeInBounds(bounds, anchor, width)).toMatchObject(expected);
  });
});

describe("start-up screen", () => {
  it("shows loading, then the failure with its text and a retry", async () => {
    await freshPage(null, { mirtoai_locale: "id-ID" });
    const { StartupScreen } = await import("./StartupScreen");
    let retried = 0;
    const { rerender } = render(<StartupScreen onRetry={() => retried++} />);
    expect(screen.getByRole("status", { name: "Memuat Parlune" })).toBeTruthy();
    rerender(<StartupScreen error="Database terkunci" onRetry={() => retried++} />);
    expect(screen.getByRole("alert", { name: "Parlune belum terbuka" }).classList).toContain("boot-failed");
    expect(screen.getByText("Database terkunci")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Coba lagi" }));
    expect(retried).toBe(1);
  });
});
