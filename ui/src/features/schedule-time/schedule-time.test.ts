import { afterEach, describe, expect, it } from "vitest";
import { localInputValue, readLocalInput, scheduleText, unavailableLocalTimeError } from "./schedule-time";

describe("schedule times", () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  it("reads back what it writes and refuses a time inside a daylight-saving gap", () => {
    process.env.TZ = "Europe/Berlin";
    expect(readLocalInput("")).toBeNull();
    const at = readLocalInput("2026-03-29T03:30");
    expect(localInputValue(at)).toBe("2026-03-29T03:30");
    expect(() => readLocalInput("2026-03-29T02:30")).toThrow(unavailableLocalTimeError);
    expect(() => readLocalInput("yesterday")).toThrow(unavailableLocalTimeError);
  });

  it("shows a time in the plan's zone, and says when there is none", () => {
    expect(scheduleText(null, "Asia/Jakarta")).toBe("Belum dijadwalkan");
    expect(scheduleText(null, "Asia/Jakarta", "en-US")).toBe("Not scheduled");
    expect(scheduleText(Date.UTC(2026, 0, 5, 2, 0), "Asia/Jakarta", "en-US")).toBe("Jan 5, 2026, 9:00 AM | Asia/Jakarta");
    expect(scheduleText(0, "Not/AZone", "en-US")).toBe(new Date(0).toLocaleString("en-US"));
  });
});
