// The top bar: where the user is, whether a session runs, the header controls,
// the overlay button and the app-options menu.
import { MonitorUp } from "lucide-react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { showOverlay } from "../../../foundation/client/commands";
import type { AssistantConfig } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { liveSession } from "../../../foundation/stores/live-session";
import { ProfilePicker, StealthSwitch } from "./HeaderControls";
import { NotificationBell } from "../notifications/NotificationBell";
import { MoreMenu } from "./MoreMenu";
import { tabInfo } from "./tabs";

function titleOf(tab: string): string {
  const info = tabInfo(tab);
  if (!info || info.id === "wizard") return "Parlune";
  if (info.kind === "section" && info.id !== "account") return "Pengaturan";
  return info.label;
}

export function TopBar({ tab, config, onError }: { tab: string; config: AssistantConfig; onError: (text: string) => void }) {
  const t = useTranslator();
  const running = useStore(liveSession, (s) => s.state !== "Stopped");

  function openOverlay(): void {
    if (!insideDesktop()) {
      window.open("/", "parlune-overlay");
      return;
    }
    showOverlay().catch((error: unknown) => onError(scrubbedErrorText(error)));
  }

  return (
    <header className="settings-topbar">
      <h1 className="settings-title">{t(titleOf(tab))}</h1>
      {running && <span className="state-pill tone-active">{t("Sesi aktif")}</span>}
      <div className="topbar-spacer" />
      {tab !== "profile" && <ProfilePicker onError={onError} />}
      <div className="topbar-commands">
        <StealthSwitch onError={onError} />
        <button type="button" className="button button-secondary settings-open-overlay" onClick={openOverlay}>
          <MonitorUp size={15} aria-hidden="true" />
          <span className="settings-open-overlay-label">{t("Buka overlay")}</span>
        </button>
        <NotificationBell />
        <MoreMenu config={config} onError={(error) => onError(scrubbedErrorText(error))} />
      </div>
    </header>
  );
}
