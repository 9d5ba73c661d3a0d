// The banner of the oldest interview reminder that fell due, in the notice stack.
import { Bell, X } from "lucide-react";
import { showSettings } from "../client/commands";
import { scrubbedErrorText } from "../i18n/error-text";
import { pick, useLocale } from "../i18n/use-locale";
import { liveSession } from "../stores/live-session";
import { useStore } from "../store/use-store";
import { dismissReminder, reminderNotices } from "./reminder-notices";
import { platformTextIn } from "../platform/platform-words";
import { StackedBanner } from "../controls/notice/StackedBanner";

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
    <StackedBanner
      className="reminder-banner"
      icon={<Bell size={16} aria-hidden="true" />}
      title={notice.title}
      detail={<span className="reminder-time">{when + undelivered}</span>}
      actions={
        <button type="button" className="button button-secondary" onClick={openSchedule}>
          {pick(locale, "Buka jadwal", "Open schedule")}
        </button>
      }
      dismiss={
        <button
          type="button"
          className="toast-dismiss"
          aria-label={pick(locale, "Tutup pengingat", "Dismiss reminder")}
          onClick={() => dismissReminder(notice.planId)}
        >
          <X size={16} aria-hidden="true" />
        </button>
      }
    />
  );
}
