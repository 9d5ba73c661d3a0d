// The interview reminders that fell due: at most five, one per plan.
import { createStore } from "../store/store";
import { onDataWipe } from "../data-wipe";

export interface ReminderNotice {
  planId: string;
  title: string;
  scheduledAt: number;
  nativeSent: boolean;
}

const maxNotices = 5;

export const reminderNotices = createStore<{ notices: ReminderNotice[] }>({ notices: [] });

export function pushReminder(notice: ReminderNotice): void {
  reminderNotices.setState((s) => ({
    notices: [...s.notices.filter((n) => n.planId !== notice.planId), notice].slice(-maxNotices),
  }));
}

export function dismissReminder(planId: string): void {
  reminderNotices.setState((s) => ({ notices: s.notices.filter((n) => n.planId !== planId) }));
}

const clearReminders = () => reminderNotices.setState({ notices: [] });
onDataWipe(clearReminders);
