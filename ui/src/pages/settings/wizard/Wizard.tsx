// The first-run wizard: how answers are obtained, the optional key, audio and
// profile, then the dashboard.
import { CircleHelp, KeyRound } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { secretStatus } from "../../../foundation/client/commands";
import { askKeyDialog, savePreferenceFields } from "../../../foundation/stores/preferences";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, loadAssistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { setTeleprompterConfig } from "../../../foundation/stores/ui-preferences";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { BrandMark } from "../../../shell/BrandMark";
import { account } from "../../../foundation/stores/account";
import type { SavePendingHandle } from "../../../foundation/components/save-pending";
import { AudioPanel } from "../../../features/session-panels/AudioPanel";
import { AccountScreen } from "../account/AccountScreen";
import { WizardProfileEditor } from "../profile/WizardProfileEditor";
import { useFirstSectionMark } from "../frame/first-section";
import { markBootStep } from "../../../foundation/boot-marks";
import { SectionNotice } from "../frame/SectionHeader";
import { stepAfter, stepBefore, type WizardStep } from "./steps";
import { platformText } from "../../../foundation/platform/platform-words";

/** Marks the setup done: the configuration first, then the stored preferences. */
export async function completeSetup(): Promise<void> {
  await saveAssistantConfig({ setupVersion: 1 });
  if (insideDesktop()) {
    await savePreferenceFields({ onboardingCompleted: true, onboardingStep: 4 });
  }
  setTeleprompterConfig({ enabled: assistantConfig.getState().config.mode === "teleprompter", isAutoScroll: false });
}

/**
 * The wizard. Reopened from the settings (setup already done), it offers `onLeave`:
 * a way back to where the user came from, also on Escape.
 */
export function Wizard({ onComplete, onLeave }: { onComplete: () => void; onLeave?: () => void }) {
  markBootStep("wizard-render");
  useFirstSectionMark();
  const t = useTranslator();
  const managed = useStore(assistantConfig, (s) => s.config.accessMode === "managedPreview");
  const signedIn = useStore(account, (s) => s.status?.signedIn === true);
  const [step, setStep] = useState<WizardStep>(1);
  const [managedFlow, setManagedFlow] = useState(false);
  const { busy, error, setError, run } = useBusyAction();
  const [keyStored, setKeyStored] = useState(false);
  // The own-key card chosen but not yet confirmed: it is saved when the user goes on from step 2.
  const [ownKeyChosen, setOwnKeyChosen] = useState(false);
  const savePending = useRef<SavePendingHandle>({ current: null }).current;

  useEffect(() => {
    loadAssistantConfig().catch((e: unknown) => setError(scrubbedErrorText(e)));
    if (insideDesktop()) {
      secretStatus().then((keys) => setKeyStored(keys.some((k) => k.hasKey)), (e: unknown) => setError(scrubbedErrorText(e)));
    }
  }, []);

  useEffect(() => {
    if (!onLeave) return;
    const leave = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) onLeave();
    };
    window.addEventListener("keydown", leave);
    return () => window.removeEventListener("keydown", leave);
  }, [onLeave]);

  const confirmAccess = async () => {
    if (!ownKeyChosen) return;
    await saveAssistantConfig({ accessMode: "ownKey" });
    setOwnKeyChosen(false);
  };

  const complete = () => run(async () => {
    await confirmAccess();
    await completeSetup();
    onComplete();
  });

  const primary = () => run(async () => {
    if (step >= 3 && savePending.current && !(await savePending.current())) return;
    await confirmAccess();
    const next = stepAfter(step);
    if (next === null) {
      await completeSetup();
      onComplete();
    } else {
      setStep(next);
    }
  });

  function back(): void {
    const target = stepBefore(step, managed);
    setStep(target.step);
    setManagedFlow(target.managedFlow);
  }

  const isLast = stepAfter(step) === null;

  return (
    <div className="wizard">
      <header className="wizard-header">
        <BrandMark size={28} />
        <span className="wizard-name">Parlune <small>DESKTOP</small></span>
        {onLeave && (
          <button type="button" className="button button-quiet" onClick={onLeave}>{t("Kembali ke pengaturan")}</button>
        )}
        {step >= 2 && (
          <button type="button" className="button button-quiet" disabled={busy} onClick={() => void complete()}>{t("Atur nanti")}</button>
        )}
      </header>
      <SectionNotice error={error} />
      <main className="wizard-body">
        {step === 1 && !managedFlow && (
          <section>
            <h1>{t("Pilih jalur")}</h1>
            <div className="access-cards">
              <button type="button" className="access-card" disabled={busy} onClick={() => {
                setOwnKeyChosen(true);
                setStep(2);
              }}>
                <span className="access-label">{t("API SENDIRI")}</span>
                <span>{t("Pakai API key layanan AI Anda.")}</span>
              </button>
              <button type="button" className="access-card" disabled={busy} onClick={() => setManagedFlow(true)}>
                <span className="access-label">{t("AKUN PARLUNE")}</span>
                <span>{t("Masuk dan pakai layanan AI Parlune.")}</span>
              </button>
            </div>
          </section>
        )}
        {step === 1 && managedFlow && (
          <section>
            <button type="button" className="button button-quiet" onClick={() => setManagedFlow(false)}>{t("Kembali")}</button>
            <AccountScreen embedded />
            {signedIn && (
              <button type="button" className="button button-primary" disabled={busy} onClick={() => void run(async () => {
                await saveAssistantConfig({ accessMode: "managedPreview" });
                setManagedFlow(false);
                setStep(stepAfter(2) ?? 2);
              })}>
                {t("Lanjut dengan akun ini")}
              </button>
            )}
          </section>
        )}
        {step === 2 && (
          <section>
            <p className="section-eyebrow">{t("KONEKSI AI | OPSIONAL")}</p>
            <h1>{t("Hubungkan AI")}</h1>
            <div className="key-tile">
              <KeyRound size={18} aria-hidden="true" />
              <span>{t("API Anda")}</span>
              <span className={`state-pill tone-${keyStored ? "success" : "idle"}`}>{keyStored ? t("API key tersimpan") : t("Belum terhubung")}</span>
              <span className="info-tip" role="img" aria-label={t("Info API key")}
                title={t(platformText("keyDialog"))}>
                <CircleHelp size={14} aria-hidden="true" />
              </span>
            </div>
            <button type="button" className="button button-primary" disabled={busy || !insideDesktop()} onClick={() => void run(async () => {
              if (await askKeyDialog("openAi")) setKeyStored(true);
            })}>
              {keyStored ? t("Ganti API key") : t("Hubungkan API key")}
            </button>
          </section>
        )}
        {step === 3 && (
          <section>
            <h1>{t("Sumber audio")}</h1>
            <AudioPanel savePending={savePending} />
          </section>
        )}
        {step === 4 && (
          <section>
            <p className="section-eyebrow">{t("PENGETAHUAN ANDA | OPSIONAL")}</p>
            <h1>{t("Profil Anda")}</h1>
            <p>{t("Simpan fakta agar AI memberi jawaban personal.")}</p>
            <WizardProfileEditor savePending={savePending} />
          </section>
        )}
      </main>
      {step >= 2 && (
        <footer className="wizard-footer">
          <button type="button" className="button button-quiet" disabled={busy} onClick={back}>{t("Kembali")}</button>
          <span className="topbar-spacer" />
          <button type="button" className="button button-secondary" disabled={busy} onClick={() => {
            setManagedFlow(false);
            const next = stepAfter(step);
            if (next === null) void complete();
            else void run(async () => {
              await confirmAccess();
              setStep(next);
            });
          }}>{t("Lewati")}</button>
          <button type="button" className="button button-primary" disabled={busy} onClick={() => void primary()}>
            {busy ? t("Menyimpan…") : isLast ? t("Buka dashboard") : t("Lanjut")}
          </button>
        </footer>
      )}
    </div>
  );
}
