// The banner of the oldest interview reminder that fell due.
import { Bell, X } from "lucide-react";
import { showSettings } from "../client/commands";
import { scrubbedErrorText } from "../i18n/error-text";
import { pick, useLocale } from "../i18n/use-locale";
import { liveSession } from "../stores/live-session";
import { useStore } from "../store/use-store";
import { dismissReminder, reminderNotices } from "./reminder-notices";
import { platformTextIn } from "../platform/platform-words";

export function ReminderBanner() {
  const { locale } = useLocale();
  const notice = useStore(reminderNotices, (s) => s.notices[0]);
  if (!notice) return null;
  const when = new Intl.DateTimeFormat(locale, { dateStyle: "short", timeStyle: "short" }).format(new Date(notice.scheduledAt));
  const undelivered = notice.nativeSent ? "" : platformTextIn("notificationUndelivered", locale);
  const openSchedule = () => {
    showSettings("interviews").catch((error: unknown) => liveSession.setState({ generationError: scrubbedErrorText(error) }));
  };
  return (
    <div className="reminder-banner">
      <Bell size={16} aria-hidden="true" />
      <div className="reminder-copy">
        <strong>{notice.title}</strong>
        <span className="reminder-time">{when + undelivered}</span>
      </div>
      <button type="button" className="button button-secondary" onClick={openSchedule}>
        {pick(locale, "Buka jadwal", "Open schedule")}
      </button>
      <button
        type="button"
        className="button button-quiet reminder-dismiss"
        aria-label={pick(locale, "Tutup pengingat", "Dismiss reminder")}
        onClick={() => dismissReminder(notice.planId)}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
