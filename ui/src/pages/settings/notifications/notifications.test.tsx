import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../../test/scripted-bridge";

afterEach(cleanup);

let bridge: ScriptedBridge;
let notifications: typeof import("./notifications");
let inbox: typeof import("../../../features/inbox/inbox");

const hour = 3_600_000;
const interrupted = (n: number) => ({ id: `s${n}`, title: `Session ${n}`, startedAt: n * hour, endedAt: n * hour + 60_000, interrupted: true });

beforeEach(async () => {
  bridge = scriptedBridge("settings");
  bridge.answer("session_list", () => [...Array.from({ length: 11 }, (_, i) => interrupted(i + 1)), { ...interrupted(99), interrupted: false }]);
  await freshPage(bridge, { mirtoai_locale: "en-US" });
  (await import("../../dictionary")).installPageTexts();
  notifications = await import("./notifications");
  inbox = await import("../../../features/inbox/inbox");
});

it("turns a reminder shown twice into one notification", () => {
  const reminder = { planId: "p1", title: "HR", scheduledAt: 1000, nativeSent: true };
  notifications.collectReminders("device", [reminder], 5);
  notifications.collectReminders("device", [reminder], 6);
  notifications.collectReminders("device", [{ ...reminder, scheduledAt: 2000 }], 7);
  expect(inbox.inbox.getState().items.map((n) => n.id)).toEqual(["reminder:p1:2000", "reminder:p1:1000"]);
});

it("reports the ten newest interrupted sessions, and reading one hides its banner", async () => {
  inbox.switchOwner("device");
  await notifications.collectInterrupted("device");
  const ids = inbox.inbox.getState().items.map((n) => n.id);
  expect(ids).toHaveLength(10);
  expect(ids[0]).toBe("recovery:s11");
  expect(ids).not.toContain("recovery:s1");

  const { InterruptedBanner } = await import("./NotificationBell");
  const prefs = await import("../../../foundation/stores/ui-preferences");
  prefs.setActiveSettingsTab("dashboard");
  render(<InterruptedBanner />);
  expect(screen.getByRole("status").textContent).toContain("Interrupted session: Session 11");
  act(() => inbox.markRead("recovery:s11"));
  expect(screen.getByRole("status").textContent).toContain("Session 10");
  act(() => prefs.setActiveSettingsTab("general"));
  expect(screen.queryByRole("status")).toBeNull();
});

it("drops the answer of a fetch that a later fetch overtook", async () => {
  let answer: (rows: unknown[]) => void = () => {};
  bridge.answer("session_list", () => new Promise((resolve) => (answer = resolve)));
  inbox.switchOwner("device");
  const older = notifications.collectInterrupted("device");
  const resolveOlder = answer;
  const newer = notifications.collectInterrupted("device");
  answer([interrupted(2)]);
  await newer;
  resolveOlder([interrupted(1)]);
  await older;
  await settle();
  expect(notifications.sessionSelection.getState().interrupted.map((s) => s.id)).toEqual(["s2"]);
});
