// The profile and teleprompter tabs share one hub: the user's facts, or the
// scripts they read from the overlay.
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { setActiveSettingsTab, uiPreferences } from "../../../foundation/stores/ui-preferences";
import { ScriptLibrary } from "../../../features/teleprompter/ScriptLibrary";
import { ProfileScreen } from "./ProfileScreen";
import "./profile.css";

const hubTabs = [["profile", "Profil & pengetahuan"], ["teleprompter", "Naskah teleprompter"]] as const;

export function ProfileHub() {
  const t = useTranslator();
  const tab = useStore(uiPreferences, (s) => s.activeSettingsTab);
  return (
    <div className="profile-hub">
      <div className="profile-hub-tabs">
        {hubTabs.map(([id, label]) => (
          <button key={id} type="button" aria-pressed={tab === id} onClick={() => setActiveSettingsTab(id)}>{t(label)}</button>
        ))}
      </div>
      {tab === "teleprompter" ? <ScriptLibrary /> : <ProfileScreen />}
    </div>
  );
}
