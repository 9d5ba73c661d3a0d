// The private-cursor switch: a drawn pointer inside the protected overlay.
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession } from "../../foundation/stores/live-session";
import { setPrivateCursor, uiPreferences } from "../../foundation/stores/ui-preferences";
import { Switch } from "../../foundation/components/Switch";
import { platformText } from "../../foundation/platform/platform-words";

export function PrivateCursorSwitch() {
  const t = useTranslator();
  const on = useStore(uiPreferences, (s) => s.privateCursor);
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const description = t(platformText("privateCursor"));
  return (
    <div className="setting-row">
      <div>
        <div className="setting-title">{t("Kursor privat")} <span className="nav-badge">{t("Uji coba")}</span></div>
        <div className="setting-hint">
          {on && !stealth ? `${description} ${t("Stealth belum aktif. Kursor privat belum digunakan.")}` : description}
        </div>
      </div>
      <Switch aria-label={t("Kursor privat di overlay")} checked={on} onChange={(e) => setPrivateCursor(e.target.checked)} />
    </div>
  );
}
