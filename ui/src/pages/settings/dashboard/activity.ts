// The dashboard's activity: one bucket per local calendar day, and the chart's
// scale, points and path. Days step by calendar arithmetic, so a daylight-saving
// change (a 23- or 25-hour day) still gives one bucket per day.
export interface SessionRow {
  id: string;
  profileId: string | null;
  title?: string;
  startedAt: number;
  endedAt: number | null;
  interrupted?: boolean;
}

export interface DayBucket {
  start: number;
  minutes: number;
  sessions: number;
}

export interface Activity {
  days: DayBucket[];
  minutes: number;
  sessions: number;
  interrupted: number;
  minutesByProfile: Map<string, number>;
}

const localMidnight = (time: number, dayOffset = 0) => {
  const date = new Date(time);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + dayOffset).getTime();
};

/** Sessions of the active profile (all without one) that started within the range and not after now. */
export function activityOf(rows: SessionRow[], now: number, range: number, profileId: string | null): Activity {
  const days: DayBucket[] = [];
  for (let i = range - 1; i >= 0; i -= 1) days.push({ start: localMidnight(now, -i), minutes: 0, sessions: 0 });
  const activity: Activity = { days, minutes: 0, sessions: 0, interrupted: 0, minutesByProfile: new Map() };
  const first = days[0].start;
  for (const row of rows) {
    if (profileId && row.profileId !== profileId) continue;
    if (row.startedAt < first || row.startedAt > now) continue;
    const day = days.find((d) => d.start === localMidnight(row.startedAt));
    if (!day) continue;
    const minutes = row.endedAt === null ? 0 : Math.max(0, (Math.min(row.endedAt, now) - row.startedAt) / 60_000);
    day.sessions += 1;
    day.minutes += minutes;
    activity.sessions += 1;
    activity.minutes += minutes;
    if (row.interrupted) activity.interrupted += 1;
    const key = row.profileId ?? "";
    activity.minutesByProfile.set(key, (activity.minutesByProfile.get(key) ?? 0) + minutes);
  }
  return activity;
}

/** The first of 1, 2, 5 and 10 times the power of ten below the largest value that reaches it. */
export function chartScale(dailyMinutes: number[]): number {
  const m = Math.max(1, ...dailyMinutes.filter(Number.isFinite));
  const t = 10 ** Math.floor(Math.log10(m));
  return [1, 2, 5, 10].map((f) => f * t).find((s) => s >= m) ?? 10 * t;
}

export interface Point {
  x: number;
  y: number;
}

export function chartPoints(dailyMinutes: number[], scale: number): Point[] {
  const n = dailyMinutes.length;
  return dailyMinutes.map((minutes, i) => ({
    x: 12 + (i * 576) / Math.max(1, n - 1),
    y: 126 - ((Number.isFinite(minutes) && minutes > 0 ? minutes : 0) / scale) * 108,
  }));
}

/** A smooth line: each cubic's control points sit at the horizontal midpoint, at the two points' heights. */
export function smoothPath(points: Point[]): string {
  if (points.length === 0) return "";
  let path = `M ${points[0].x} ${points[0].y}`;
  for (let i = 1; i < points.length; i += 1) {
    const a = points[i - 1];
    const b = points[i];
    const mid = (a.x + b.x) / 2;
    path += ` C ${mid} ${a.y} ${mid} ${b.y} ${b.x} ${b.y}`;
  }
  return path;
}

/** Indexes of the days that carry a date label: first, middle and last, without repeats. */
export const labelledDays = (n: number) => [...new Set([0, Math.floor((n - 1) / 2), n - 1])].filter((i) => i >= 0);

export function minutesText(minutes: number, locale: string): string {
  if (!Number.isFinite(minutes) || minutes <= 0) return "0";
  if (minutes < 1) return "<1";
  return Math.round(minutes).toLocaleString(locale);
}

export const percentOf = (part: number, whole: number) => (part > 0 && whole > 0 ? Math.min(100, (part / whole) * 100) : 0);
