// The bell in the top bar, its panel, the collector that feeds the inbox, and
// the banner about an interrupted session, in the notice stack.
import { Bell, CalendarClock, Headset, History, X, ArrowDownToLine } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { listen } from "../../../foundation/client/events";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { setActiveSettingsTab, uiPreferences } from "../../../foundation/stores/ui-preferences";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { reminderNotices } from "../../../foundation/components/reminder-notices";
import { inbox, markRead, pushNotice, type InboxKind, type InboxNotice } from "../../../features/inbox/inbox";
import { selectSupportTicket } from "../../../features/support/support-store";
import { account, editPlan, interviews } from "../../../foundation/stores";
import { tabOffered } from "../frame/navigation";
import { usePopover } from "../frame/popover";
import { StackedBanner } from "../../../foundation/controls/notice/StackedBanner";
import { openUpdateDialog, updateNotice, updates } from "../../../features/updates/update-store";
import { collectInterrupted, collectReminders, dismissInterrupted, ownerKey, sessionSelection } from "./notifications";

const kindTitles: Record<InboxKind, string> = {
  support: "Ada kabar dari CS",
  reminder: "Pengingat jadwal",
  update: "Pembaruan tersedia",
  recovery: "Sesi terputus tersimpan",
};
const kindIcons = { support: Headset, reminder: CalendarClock, update: ArrowDownToLine, recovery: History };

function openNotice(notice: InboxNotice): void {
  markRead(notice.id);
  if (notice.kind === "recovery") {
    sessionSelection.setState({ selected: notice.reference });
    setActiveSettingsTab("history");
  } else if (notice.kind === "reminder") {
    const state = interviews.getState();
    const draft = state.planDrafts[notice.reference];
    const saved = state.plans.find((p) => p.id === notice.reference);
    if (draft) editPlan(draft.value, draft.dirty);
    else if (saved) editPlan(saved, false);
    interviews.setState({ section: "plans", editingPlanId: notice.reference });
    setActiveSettingsTab("interviews");
  } else if (notice.kind === "support") {
    selectSupportTicket(notice.reference);
    setActiveSettingsTab("support");
  } else if (notice.kind === "update") {
    openUpdateDialog();
  }
}

const noticeTarget: Record<InboxKind, Parameters<typeof tabOffered>[0] | null> = {
  recovery: "history", reminder: "interviews", support: "support", update: null,
};

/** Mounted once: keeps the inbox fed for the current owner. */
export function useNotificationCollector(): void {
  const status = useStore(account, (s) => s.status);
  const reminders = useStore(reminderNotices, (s) => s.notices);
  const busy = useStore(liveSession, sessionBusy);
  const owner = ownerKey(status);

  useEffect(() => collectReminders(owner, reminders), [owner, reminders]);

  const update = useStore(updates, (s) => s.status);
  useEffect(() => {
    const notice = updateNotice(update);
    if (notice) pushNotice(owner, notice);
  }, [owner, update]);

  useEffect(() => {
    if (!busy) void collectInterrupted(owner);
  }, [owner, busy]);

  useEffect(() => {
    if (!insideDesktop()) return;
    const stop = listen("history-changed", () => void collectInterrupted(owner));
    return () => void stop.then((f) => f(), () => {});
  }, [owner]);
}

export function NotificationBell() {
  const t = useTranslator();
  const { locale } = useLocale();
  const owner = ownerKey(useStore(account, (s) => s.status));
  const state = useStore(inbox, (s) => s);
  const config = useStore(assistantConfig, (s) => s.config);
  const items = state.owner === owner ? state.items : [];
  const unread = items.filter((n) => !n.read).length;
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const { panel, onKeyDown } = usePopover(open, close, trigger);
  const name = unread > 0 ? `${t("Notifikasi")} | ${unread} ${t("belum dibaca")}` : t("Notifikasi");
  const when = (at: number) => new Date(at).toLocaleString(locale, { day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" });

  return (
    <div className="more-menu">
      <button ref={trigger} id="notification-trigger" type="button" className="icon-button" aria-label={name} title={t("Notifikasi")}
        aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <Bell size={17} aria-hidden="true" />
        {unread > 0 && <span className="bell-dot" aria-hidden="true" />}
      </button>
      {open && (
        <div ref={panel} className="popover-menu notification-panel" role="dialog" aria-label={t("Notifikasi")} onKeyDown={onKeyDown}>
          <div className="activity-header">
            <strong>{t("Notifikasi")}</strong>
            {unread > 0 && <button type="button" onClick={() => markRead()}>{t("Tandai semua dibaca")}</button>}
            <button type="button" aria-label={t("Tutup notifikasi")} onClick={close}><X size={14} aria-hidden="true" /></button>
          </div>
          {items.length === 0 ? (
            <div className="notification-empty">
              <Bell size={20} aria-hidden="true" />
              <p>{t("Belum ada notifikasi")}</p>
              <p className="setting-hint">{t("Kabar tiket dan jadwal akan muncul di sini.")}</p>
            </div>
          ) : items.map((notice) => {
            const Icon = kindIcons[notice.kind];
            const target = noticeTarget[notice.kind];
            return (
              <button key={notice.id} type="button" className="notification-item"
                disabled={target !== null && !tabOffered(target, config) && notice.kind !== "update"}
                onClick={() => {
                  openNotice(notice);
                  close();
                }}>
                <Icon size={15} aria-hidden="true" />
                <span>
                  <strong>{t(kindTitles[notice.kind])}</strong>
                  {notice.kind === "update" && <span className="setting-hint"> Parlune {notice.reference}</span>}
                  {notice.kind === "support" && <span className="setting-hint"> CS</span>}
                  <span className="setting-hint notification-time">{when(notice.at)}</span>
                </span>
                {!notice.read && <span className="bell-dot" role="img" aria-label={t("Belum dibaca")} />}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}

/** Offers to review the newest interrupted session on the dashboard and the launcher. */
export function InterruptedBanner() {
  const t = useTranslator();
  const owner = ownerKey(useStore(account, (s) => s.status));
  const { interrupted, dismissed } = useStore(sessionSelection, (s) => s);
  const notices = useStore(inbox, (s) => (s.owner === owner ? s.items : []));
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const tab = useStore(uiPreferences, (s) => s.activeSettingsTab);
  const config = useStore(assistantConfig, (s) => s.config);
  const session = interrupted.find((s) => !dismissed.includes(s.id) && !notices.some((n) => n.id === `recovery:${s.id}` && n.read));
  if (!session || running || (tab !== "dashboard" && tab !== "workspace")) return null;

  const dismiss = () => {
    dismissInterrupted(session.id);
    markRead(`recovery:${session.id}`);
  };

  return (
    <StackedBanner
      className="interrupted-banner"
      icon={<History size={16} aria-hidden="true" />}
      title={<>{t("Sesi terputus")}: {session.title}</>}
      detail={<p className="setting-hint">{t("Tinjau teks yang sudah tersimpan. Audio dan jawaban yang belum selesai tidak bisa dipulihkan.")}</p>}
      actions={
        <>
          {tabOffered("history", config) && (
            <button type="button" className="button button-secondary" onClick={() => {
              markRead(`recovery:${session.id}`);
              sessionSelection.setState({ selected: session.id });
              setActiveSettingsTab("history");
            }}>{t("Tinjau sesi")}</button>
          )}
          {tabOffered("workspace", config) && (
            <button type="button" className="button button-quiet" onClick={() => {
              dismiss();
              setActiveSettingsTab("workspace");
            }}>{t("Siapkan sesi baru")}</button>
          )}
        </>
      }
      dismiss={
        <button type="button" className="toast-dismiss" aria-label={t("Tutup pemberitahuan sesi")} onClick={dismiss}>
          <X size={16} aria-hidden="true" />
        </button>
      }
    />
  );
}
