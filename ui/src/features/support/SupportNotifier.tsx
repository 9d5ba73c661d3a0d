// The floating support button of every settings tab: it follows the signed-in
// account's tickets, polls while one is open, and marks new replies.
import { Headset } from "lucide-react";
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { setActiveSettingsTab, uiPreferences } from "../../foundation/stores/ui-preferences";
import { account } from "../../foundation/stores/account";
import "./support.css";
import { clearSupport, isOpenTicket, loadSupport, support } from "./support-store";

export const supportPollMs = 30_000;

export function SupportNotifier() {
  const t = useTranslator();
  const email = useStore(account, (s) => (s.status?.signedIn ? s.status.email || "account" : ""));
  const tickets = useStore(support, (s) => s.tickets);
  const current = useStore(uiPreferences, (s) => s.activeSettingsTab === "support");
  const anyOpen = tickets.some(isOpenTicket);
  const unread = tickets.some((ticket) => ticket.unread > 0);

  useEffect(() => {
    clearSupport();
    if (email && insideDesktop()) loadSupport(email).catch(() => {});
  }, [email]);

  useEffect(() => {
    if (!email || !anyOpen) return;
    const timer = window.setInterval(() => {
      if (document.visibilityState !== "hidden") loadSupport(email).catch(() => {});
    }, supportPollMs);
    return () => window.clearInterval(timer);
  }, [email, anyOpen]);

  const name = unread ? t("Bantuan CS, ada balasan baru") : t("Bantuan CS");
  return (
    <button type="button" className="support-fab" aria-label={name} title={name} aria-current={current ? "page" : undefined}
      onClick={() => setActiveSettingsTab("support")}>
      <Headset size={20} aria-hidden="true" />
      {unread && <span className="support-dot" aria-hidden="true" />}
    </button>
  );
}
