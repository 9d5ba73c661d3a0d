import { afterAll, describe, expect, it } from "vitest";
import { activityOf, chartScale, labelledDays, smoothPath, chartPoints, type SessionRow } from "./activity";

// Set before any date below is built.
const zone = process.env.TZ;
process.env.TZ = "Europe/Berlin";
afterAll(() => {
  process.env.TZ = zone;
});

describe("chart scale", () => {
  it.each([
    [[7], 10],
    [[0], 1],
    [[0.4], 1],
    [[1200], 2000],
    [[3, Number.NaN, 50], 50],
  ])("largest of %j gives %d", (minutes, scale) => {
    expect(chartScale(minutes)).toBe(scale);
  });
});

describe("day buckets", () => {
  // Sunday 29 March 2026 has 23 hours in Berlin.
  const now = new Date(2026, 2, 31, 20, 0).getTime();
  const at = (day: number, hour: number, minute = 0) => new Date(2026, 2, day, hour, minute).getTime();
  const row = (id: string, startedAt: number, endedAt: number | null, profileId: string | null = "p1"): SessionRow => ({ id, profileId, startedAt, endedAt });

  it("gives one bucket per calendar day across the clock change, each starting at local midnight", () => {
    const { days } = activityOf([], now, 7, null);
    expect(days).toHaveLength(7);
    expect(days.map((d) => new Date(d.start).getDate())).toEqual([25, 26, 27, 28, 29, 30, 31]);
    expect(days.every((d) => new Date(d.start).getHours() === 0)).toBe(true);
  });

  it("counts late, open and other-profile sessions as the chart must", () => {
    const rows = [
      row("before-range", at(24, 23, 30), at(25, 1)),
      row("on-the-change", at(29, 1, 30), at(29, 3, 30)),
      row("open-since-yesterday", at(30, 9), null),
      row("ends-after-now", at(31, 19, 30), now + 3_600_000),
      row("other-profile", at(31, 10), at(31, 11), "p2"),
    ];
    const all = activityOf(rows, now, 7, null);
    const day = (date: number) => all.days.find((d) => new Date(d.start).getDate() === date)!;
    // 01:30 to 03:30 on the change day is one real hour.
    expect(day(29)).toMatchObject({ sessions: 1, minutes: 60 });
    expect(day(30)).toMatchObject({ sessions: 1, minutes: 0 });
    expect(day(31)).toMatchObject({ sessions: 2, minutes: 30 + 60 });
    expect(all.sessions).toBe(4);

    const own = activityOf(rows, now, 7, "p1");
    expect(own.sessions).toBe(3);
    expect([...own.minutesByProfile.keys()]).toEqual(["p1"]);
  });
});

describe("drawing", () => {
  it("places the middle date label only when it differs from the ends", () => {
    expect(labelledDays(1)).toEqual([0]);
    expect(labelledDays(2)).toEqual([0, 1]);
    expect(labelledDays(7)).toEqual([0, 3, 6]);
  });

  it("draws cubic segments with control points at the horizontal midpoint", () => {
    const points = chartPoints([0, 10], 10);
    expect(points).toEqual([{ x: 12, y: 126 }, { x: 588, y: 18 }]);
    expect(smoothPath(points)).toBe("M 12 126 C 300 126 300 18 588 18");
  });
});
