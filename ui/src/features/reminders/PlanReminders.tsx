// Under a plan's schedule: the reminder shortly before it starts (while the
// program runs) and the calendar export (for when it does not).
import { Bell } from "lucide-react";
import { useEffect, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { interviewExportCalendar, reminderList, reminderSave } from "../../foundation/client/commands";
import type { InterviewPlan, InterviewReminder } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useBusyAction } from "../../foundation/use-busy-action";
import "./reminders.css";
import { Notice } from "../../foundation/controls/notice/Notice";

export type { InterviewReminder };

export const reminderLeadTimes = [5, 10, 15, 30, 60] as const;
export const defaultReminder = (planId: string): InterviewReminder => ({ planId, enabled: false, minutesBefore: 15 });

/** Saved and clean, scheduled, with a time: only such a plan can remind or be exported. */
export const schedulable = (plan: InterviewPlan, savedClean: boolean) =>
  savedClean && plan.status === "scheduled" && plan.scheduledAt !== null;

export function PlanReminders({ plan, savedClean }: { plan: InterviewPlan; savedClean: boolean }) {
  const t = useTranslator();
  const [reminder, setReminder] = useState(() => defaultReminder(plan.id));
  const { busy, error, notice: saved, setError, run } = useBusyAction();
  const desktop = insideDesktop();
  useEffect(() => {
    setReminder(defaultReminder(plan.id));
    if (!desktop) return;
    let current = true;
    reminderList().then(
      (list) => {
        const stored = list.find((r) => r.planId === plan.id);
        if (current && stored) setReminder(stored);
      },
      (failure: unknown) => { if (current) setError(scrubbedErrorText(failure)); },
    );
    return () => { current = false; };
  }, [plan.id, desktop]);
  const ready = schedulable(plan, savedClean);
  return (
    <div className="plan-reminders">
      <div className="reminder-row">
        <Bell size={16} aria-hidden="true" />
        <label className="switch">
          <input type="checkbox" role="switch" checked={reminder.enabled} disabled={busy || !ready}
            onChange={(e) => setReminder({ ...reminder, enabled: e.target.checked })} />
          {t("Pengingat")}
        </label>
        <select aria-label={t("Waktu pengingat interview")} value={reminder.minutesBefore} disabled={busy || !ready}
          onChange={(e) => setReminder({ ...reminder, minutesBefore: Number(e.target.value) })}>
          {reminderLeadTimes.map((minutes) => <option key={minutes} value={minutes}>{minutes} {t("menit sebelumnya")}</option>)}
        </select>
        <button type="button" className="button button-secondary" disabled={busy || !desktop || !savedClean || (!ready && reminder.enabled)}
          onClick={() => void run(() => reminderSave(reminder), t("Pengingat tersimpan"))}>
          {t("Simpan pengingat")}
        </button>
      </div>
      <div className="reminder-row">
        <p className="hint">{t("Saat Parlune terbuka")}</p>
        <button type="button" className="button button-secondary" disabled={busy || !ready || !desktop}
          title={t("Simpan file .ics lalu impor ke aplikasi kalender; pengingat kalender dapat berjalan saat Parlune ditutup")}
          onClick={() => void run(() => interviewExportCalendar(plan.id))}>
          {t("Ekspor kalender")}
        </button>
      </div>
      {!ready && <p className="hint">{t("Simpan jadwal dengan status Terjadwal dahulu.")}</p>}
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {saved && <p className="status" role="status">{saved}</p>}
    </div>
  );
}
