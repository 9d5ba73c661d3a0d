// Interview times: shown in the plan's own time zone, edited as the device's
// local date and time.
import type { Locale } from "../../foundation/client/records";

export const unavailableLocalTimeError = "Waktu ini tidak tersedia pada zona waktu perangkat. Pilih waktu lain.";

export function scheduleText(at: number | null, timeZone: string, locale: Locale = "id-ID"): string {
  if (at === null) return locale === "id-ID" ? "Belum dijadwalkan" : "Not scheduled";
  try {
    const shown = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short", timeZone }).format(at);
    return `${shown} | ${timeZone}`;
  } catch {
    return new Date(at).toLocaleString(locale);
  }
}

const two = (n: number) => String(n).padStart(2, "0");

/** The value of a datetime-local field: YYYY-MM-DDTHH:MM on the device's clock. */
export function localInputValue(at: number | null): string {
  if (at === null) return "";
  const d = new Date(at);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** Reads a datetime-local field; a time the device's clock skips (a daylight-saving gap) is refused. */
export function readLocalInput(text: string): number | null {
  if (text === "") return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/u.exec(text);
  const at = match
    ? new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), Number(match[4]), Number(match[5])).getTime()
    : Number.NaN;
  if (!Number.isFinite(at) || localInputValue(at) !== text) throw new Error(unavailableLocalTimeError);
  return at;
}
