// The top bar's quick controls: the active-profile picker and the overlay's
// capture-protection switch.
import { LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { getWindowMode, setWindowMode } from "../../../foundation/client/commands";
import { Select } from "../../../foundation/controls/select/Select";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { captureProtectionAvailable, noCaptureProtectionReason } from "../../../foundation/platform/platform-facts";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing, setWindowModes } from "../../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../../foundation/stores/profiles";
import { Modal } from "../../../foundation/components/Modal";
import { Switch } from "../../../foundation/components/Switch";
import { useBusyAction } from "../../../foundation/use-busy-action";

/** Loads the profiles and the overlay's window modes for the header, once per mount. */
export function useHeaderLoads(onError: (text: string) => void): void {
  useEffect(() => {
    if (!insideDesktop()) return;
    loadProfiles().catch((error: unknown) => onError(scrubbedErrorText(error)));
    getWindowMode().then(setWindowModes, (error: unknown) => onError(scrubbedErrorText(error)));
  }, [onError]);
}

export function ProfilePicker({ onError }: { onError: (text: string) => void }) {
  const t = useTranslator();
  const list = useStore(profiles, (s) => s.profiles);
  const profileId = useStore(assistantConfig, (s) => s.config.profileId);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const finalizing = useStore(liveSession, sessionFinalizing);
  const { busy, run } = useBusyAction(onError);
  const [confirming, setConfirming] = useState<string | null | undefined>(undefined);

  function save(id: string | null): void {
    setConfirming(undefined);
    void run(() => saveAssistantConfig({ profileId: id }));
  }

  function choose(value: string): void {
    const id = value === "" ? null : value;
    if (id === profileId) return;
    if (running) setConfirming(id);
    else save(id);
  }

  return (
    <>
      <div className="settings-profile-picker">
        <Select aria-label={t("Profil aktif")} title={t("Profil aktif untuk sesi, naskah, dan agenda")} value={profileId ?? ""}
          disabled={busy || finalizing} onChange={(e) => choose(e.target.value)}>
          <option value="">{t("Tanpa profil")}</option>
          {list.map((p) => (
            <option key={p.id} value={p.id}>{p.jobTitle ? `${p.name} | ${p.jobTitle}` : p.name}</option>
          ))}
        </Select>
      </div>
      {confirming !== undefined && (
        <Modal title={t("Ganti profil aktif?")} onClose={() => setConfirming(undefined)}>
          <p>{t("Sesi yang sedang berjalan akan dihentikan sebelum profil diganti.")}</p>
          <div className="modal-actions">
            <button type="button" className="button button-secondary" onClick={() => setConfirming(undefined)}>{t("Batal")}</button>
            <button type="button" className="button button-primary" onClick={() => save(confirming)}>{t("Hentikan & ganti")}</button>
          </div>
        </Modal>
      )}
    </>
  );
}

export function StealthSwitch({ onError }: { onError: (text: string) => void }) {
  const t = useTranslator();
  const protectable = captureProtectionAvailable();
  const stealth = useStore(liveSession, (s) => s.isStealth) && protectable;
  const { busy, run } = useBusyAction(onError);

  const toggle = () => void run(async () => setWindowModes(await setWindowMode({ stealth: !stealth })));

  return (
    <label className="header-stealth" title={t(protectable ? "Sembunyikan overlay dari tangkapan layar" : noCaptureProtectionReason)}>
      {busy && <LoaderCircle size={13} className="spin" aria-hidden="true" />}
      <span>Stealth</span>
      <Switch aria-label={t("Stealth overlay")} checked={stealth} disabled={busy || !insideDesktop() || !protectable} onChange={toggle} />
    </label>
  );
}
