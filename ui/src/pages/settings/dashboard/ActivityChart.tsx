// The duration line over the days and the session bars under it, drawn by hand
// in SVG, with pointer and keyboard selection of one day.
import { useId, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { chartPoints, chartScale, labelledDays, minutesText, smoothPath, type DayBucket } from "./activity";

const axisText = (value: number, locale: string) => value.toLocaleString(locale, { maximumFractionDigits: 1 });

export function ActivityChart({ days }: { days: DayBucket[] }) {
  const t = useTranslator();
  const { locale } = useLocale();
  const id = useId();
  const [active, setActive] = useState<number | null>(null);
  const [focused, setFocused] = useState(false);
  const n = days.length;
  const scale = chartScale(days.map((d) => d.minutes));
  const points = chartPoints(days.map((d) => d.minutes), scale);
  const line = smoothPath(points);
  const area = n > 0 ? `${line} L ${points[n - 1].x} 126 L ${points[0].x} 126 Z` : "";
  const mostSessions = Math.max(1, ...days.map((d) => d.sessions));
  const barWidth = Math.min(18, 320 / Math.max(1, n));
  const dateText = (day: DayBucket) => new Date(day.start).toLocaleDateString(locale, { month: "short", day: "numeric" });
  const dayText = (day: DayBucket) => `${minutesText(day.minutes, locale)} ${t("mnt")} | ${day.sessions} ${t("sesi")}`;

  function pick(event: PointerEvent<SVGSVGElement>): void {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width === 0 || n === 0) return;
    const x = ((event.clientX - box.left) / box.width) * 600;
    const span = points[n - 1].x - points[0].x || 1;
    setActive(Math.min(n - 1, Math.max(0, Math.round(((x - points[0].x) / span) * (n - 1)))));
  }

  function onKeyDown(event: KeyboardEvent): void {
    const last = n - 1;
    const from = active ?? last;
    const next = { Home: 0, End: last, ArrowLeft: Math.max(0, from - 1), ArrowRight: Math.min(last, active === null ? last : from + 1) }[event.key];
    if (event.key === "Escape") {
      event.preventDefault();
      setActive(null);
      return;
    }
    if (next === undefined) return;
    event.preventDefault();
    setActive(next);
  }

  const handlers = {
    onPointerMove: pick,
    onPointerDown: pick,
    onPointerLeave: () => !focused && setActive(null),
  };
  const activeDay = active === null ? null : days[active];
  const tipLeft = active === null ? 0 : points[active].x / 6;

  return (
    <div className="activity-chart" tabIndex={0} role="group"
      aria-label={t("Durasi dan jumlah sesi per hari. Gunakan panah kiri dan kanan untuk melihat data.")}
      aria-describedby={`${id}-description`}
      onFocus={() => {
        setFocused(true);
        setActive((a) => a ?? n - 1);
      }}
      onBlur={() => {
        setFocused(false);
        setActive(null);
      }}
      onKeyDown={onKeyDown}>
      <div className="chart-legend">{t("Durasi harian (menit)")}</div>
      <div className="chart-plot">
        <div className="chart-axis" aria-hidden="true">
          <span>{axisText(scale, locale)}</span>
          <span>{axisText(scale / 2, locale)}</span>
          <span>0</span>
        </div>
        <svg viewBox="0 0 600 144" preserveAspectRatio="none" className="activity-plot" aria-hidden="true" {...handlers}>
          <defs>
            <linearGradient id={`${id}-area`} x1="0" y1="18" x2="0" y2="126" gradientUnits="userSpaceOnUse">
              <stop offset="0" stopColor="#1788fa" stopOpacity=".62" />
              <stop offset="1" stopColor="#176bf0" stopOpacity=".04" />
            </linearGradient>
            <linearGradient id={`${id}-line`} x1="0" y1="0" x2="1" y2="0">
              <stop offset="0" stopColor="#4a9cff" />
              <stop offset="1" stopColor="#56e6ef" />
            </linearGradient>
          </defs>
          {[18, 72, 126].map((y) => <line key={y} x1="0" x2="600" y1={y} y2={y} className="chart-grid" />)}
          {n > 0 && [0, 0.25, 0.5, 0.75, 1].map((f) => {
            const x = points[0].x + f * (points[n - 1].x - points[0].x);
            return <line key={f} x1={x} x2={x} y1="18" y2="126" className="chart-grid" />;
          })}
          <path d={area} fill={`url(#${id}-area)`} />
          <path d={line} fill="none" stroke={`url(#${id}-line)`} strokeWidth="2.5" vectorEffect="non-scaling-stroke" />
          {active !== null && (
            <>
              <line x1={points[active].x} x2={points[active].x} y1="18" y2="126" className="chart-cursor" />
              <circle cx={points[active].x} cy={points[active].y} r="3.75" className="chart-dot" />
            </>
          )}
        </svg>
        {activeDay && (
          <div className="chart-tooltip" style={{ left: `clamp(76px, ${tipLeft}%, calc(100% - 76px))` }}>
            <strong>{dateText(activeDay)}</strong>
            <span>{dayText(activeDay)}</span>
          </div>
        )}
      </div>
      <div className="chart-legend">{t("Jumlah sesi per hari")}</div>
      <svg viewBox="0 0 600 36" preserveAspectRatio="none" className="activity-bars" aria-hidden="true" {...handlers}>
        {days.map((day, i) => day.sessions > 0 && (
          <rect key={day.start} x={points[i].x - barWidth / 2} width={barWidth} y={36 - (31 * day.sessions) / mostSessions}
            height={(31 * day.sessions) / mostSessions} rx="2" className={i === active ? "chart-bar is-active" : "chart-bar"} />
        ))}
      </svg>
      <div className="chart-dates" aria-hidden="true">
        {labelledDays(n).map((i) => (
          <span key={i} style={{ left: `${(points[i].x / 600) * 100}%` }}>{dateText(days[i])}</span>
        ))}
      </div>
      <p id={`${id}-description`} className="visually-hidden">
        {activeDay ? `${dateText(activeDay)} ${dayText(activeDay)}` : t("Sumbu kiri menunjukkan menit.")}
      </p>
    </div>
  );
}
