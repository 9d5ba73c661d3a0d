// The private-cursor switch: a drawn pointer inside the protected overlay.
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession } from "../../foundation/stores/live-session";
import { setPrivateCursor, uiPreferences } from "../../foundation/stores/ui-preferences";
import { Switch } from "../../foundation/components/Switch";
import { captureProtectionAvailable, noCaptureProtectionReason } from "../../foundation/platform/platform-facts";
import { platformText } from "../../foundation/platform/platform-words";

/** Offered only where the desktop can keep the overlay out of captures, which the drawn pointer needs. */
export function PrivateCursorSwitch() {
  const t = useTranslator();
  const on = useStore(uiPreferences, (s) => s.privateCursor);
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const available = captureProtectionAvailable();
  const description = t(available ? platformText("privateCursor") : noCaptureProtectionReason);
  return (
    <div className="setting-row">
      <div>
        <div className="setting-title">{t("Kursor privat")} <span className="nav-badge">{t("Uji coba")}</span></div>
        <div className="setting-hint">
          {available && on && !stealth ? `${description} ${t("Stealth belum aktif. Kursor privat belum digunakan.")}` : description}
        </div>
      </div>
      <Switch aria-label={t("Kursor privat di overlay")} checked={on && available} disabled={!available}
        onChange={(e) => setPrivateCursor(e.target.checked)} />
    </div>
  );
}
