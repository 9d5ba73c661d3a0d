// The settings page: its boot, the gates before the layout (consent, first-run
// wizard) and the layout that shows the screen of the selected tab.
import { useCallback, useEffect, useLayoutEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess, loadAssistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession } from "../../../foundation/stores/live-session";
import { setActiveSettingsTab, uiPreferences } from "../../../foundation/stores/ui-preferences";
import { usePageBoot } from "../../../foundation/use-page-boot";
import { useAfterFirstPaint } from "../../../foundation/use-after-first-paint";
import { markBootStep } from "../../../foundation/boot-marks";
import { Notice } from "../../../foundation/controls/notice/Notice";
import { noticeLane } from "../../../foundation/controls/notice/notice-lane";
import { ReminderBanner, StartupScreen } from "../../../foundation/components";
import { loadAccount, loadPreferences } from "../../../foundation/stores";
import { usePageEvents } from "../../page-events/use-page-events";
import { GuideCoach } from "../../../features/guide/GuideCoach";
import { PreflightDialog } from "../../../features/session-start/PreflightDialog";
import { PreparationBanner } from "../../../features/session-start/PreparationBanner";
import { privacy } from "../../../features/privacy/privacy-store";
import { pick, useLocale } from "../../../foundation/i18n/use-locale";
import { InterruptedBanner, useNotificationCollector } from "../notifications/NotificationBell";
import { Wizard } from "../wizard/Wizard";
import { wipeOutcome } from "../privacy/wipe-outcome";
import { DataStateBanner } from "./DataStateBanner";
import { useFirstSectionMark } from "./first-section";
import { useHeaderLoads } from "./HeaderControls";
import { ModeStrip } from "./ModeStrip";
import { offeredTabs } from "./navigation";
import { SectionStrip } from "./SectionStrip";
import { Sidebar } from "./Sidebar";
import { StatusBar } from "./StatusBar";
import { TopBar } from "./TopBar";
import { isSettingsSection } from "./tabs";
import { settingsScreens } from "../screens";
import { ConsentGate } from "../../../features/privacy/ConsentGate";
import { SupportNotifier } from "../../../features/support/SupportNotifier";
import { UpdateDialog } from "../../../features/updates/UpdateDialog";

const boot = () => Promise.all([loadAssistantConfig(), loadAccount()]);
let started: Promise<unknown> | null = null;
let startedAndDone = false;

/**
 * Starts the boot before the page's first render; the frame takes this run.
 * Settles, never failing, when the boot has ended: the page renders once it
 * has, so its first frame is the layout and not a start-up screen.
 */
export function startSettingsBoot(): Promise<void> {
  const run = boot();
  started = run;
  return run.then(
    () => {
      startedAndDone = started === run;
    },
    () => {},  // the frame shows a failure
  );
}

function firstOrNewBoot(): Promise<unknown> {
  const run = started ?? boot();
  started = null;
  return run;
}

/** Whether the started boot ended well before the frame's first render; the frame then skips its own. */
function takeEndedBoot(): boolean {
  if (!startedAndDone) return false;
  startedAndDone = false;
  started = null;
  return true;
}

const setupPendingNow = () => !insideDesktop() || assistantConfig.getState().config.setupVersion < 1;

function TabPanel({ tab }: { tab: string }) {
  useFirstSectionMark();
  const Screen = settingsScreens[tab as keyof typeof settingsScreens];
  const section = isSettingsSection(tab);
  return (
    <div
      id={section ? `settings-panel-${tab}` : undefined}
      role={section ? "tabpanel" : undefined}
      aria-labelledby={section ? `settings-tab-${tab}` : undefined}
      className="settings-tab-content"
      data-guide-page={tab}
    >
      {Screen && <Screen />}
    </div>
  );
}

function ShellError({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  const t = useTranslator();
  return (
    <Notice role="alert" className="notice notice-error" dismissLabel={t("Tutup pesan")} onDismiss={onDismiss}>
      {text}
    </Notice>
  );
}

/** Above the wizard: the capture-protection failure and what the device-data deletion removed. */
function FrameNotices() {
  const generationError = useStore(liveSession, (s) => s.generationError);
  const wiped = useStore(wipeOutcome, (s) => s.text);
  return (
    <>
      {generationError && <ShellError text={generationError} onDismiss={() => liveSession.setState({ generationError: null })} />}
      {wiped && <Notice role="status" className="notice notice-success" onDismiss={() => wipeOutcome.setState({ text: "" })}>{wiped}</Notice>}
    </>
  );
}

function ShareFailure() {
  const t = useTranslator();
  const { locale } = useLocale();
  const failed = useStore(privacy, (s) => s.shareResult?.failed === true);
  if (!failed) return null;
  return (
    <Notice
      role="alert"
      className="notice notice-error"
      dismissLabel={pick(locale, "Tutup", "Dismiss")}
      onDismiss={() => privacy.setState({ shareResult: null })}
    >
      {t("Sesi selesai, tetapi kiriman transkrip belum tersimpan di server. Riwayat di perangkat mengikuti pengaturan penyimpanan.")}
    </Notice>
  );
}

function Layout({ tab, lastSection }: { tab: string; lastSection: string }) {
  markBootStep("layout-render");
  const t = useTranslator();
  const config = useStore(assistantConfig, (s) => s.config);
  const generationError = useStore(liveSession, (s) => s.generationError);
  const [shellError, setShellError] = useState("");
  const onError = useCallback((text: string) => setShellError(text), []);
  useHeaderLoads(onError);
  useNotificationCollector();
  const sections = offeredTabs("section", config);
  const errorText = shellError || generationError;
  const painted = useAfterFirstPaint();
  // The tabs share one scrolling box: a tab opens at its top, not where the last one was left.
  // (Chromium's scrollTo answers a promise, which an effect must not return.)
  useLayoutEffect(() => {
    document.getElementById("settings-content")?.scrollTo?.(0, 0);
  }, [tab]);

  return (
    <div className="settings-shell">
      <a className="skip-link" href="#settings-content">{t("Lewati ke konten")}</a>
      <Sidebar active={tab} lastSection={lastSection} config={config} />
      <main className="settings-main">
        <TopBar tab={tab} config={config} onError={onError} />
        {tab === "workspace" && <ModeStrip />}
        {!insideDesktop() && (
          <div className="preview-strip">{t("Preview antarmuka | fitur perangkat tersedia di aplikasi desktop")}</div>
        )}
        {errorText && (
          <ShellError text={errorText} onDismiss={() => {
            setShellError("");
            liveSession.setState({ generationError: null });
          }} />
        )}
        {painted && (
          <>
            <ShareFailure />
            <ReminderBanner />
            <PreparationBanner />
            <InterruptedBanner />
          </>
        )}
        <div id="settings-content" className="settings-content" tabIndex={-1}>
          {isSettingsSection(tab) && <SectionStrip sections={sections} active={tab} />}
          <TabPanel key={tab} tab={tab} />
        </div>
        {/* The page's notices take this room above the status bar: none stands over the content. */}
        <div className="notice-stack notice-lane" ref={noticeLane.set} />
        <StatusBar config={config} />
      </main>
      {painted && (
        <>
          <PreflightDialog />
          <GuideCoach surface="settings" />
          <SupportNotifier />
          <UpdateDialog />
        </>
      )}
    </div>
  );
}

export function SettingsFrame() {
  const [booted] = useState(takeEndedBoot);
  const [setupPending, setSetupPending] = useState(() => !booted || setupPendingNow());
  // Only a successful boot decides whether setup is pending, before it counts as
  // ready, so a set-up user's first frame is the layout and never the wizard;
  // outside the desktop the preview opens on the wizard.
  const load = useCallback(
    () => firstOrNewBoot().then(() => {
      markBootStep("boot-answered");
      setSetupPending(setupPendingNow());
    }),
    [],
  );
  const { ready, error, retry } = usePageBoot(load, booted);
  const tab = useStore(uiPreferences, (s) => s.activeSettingsTab);
  const lastSection = useStore(uiPreferences, (s) => s.lastSettingsSection);
  const config = useStore(assistantConfig, (s) => s.config);
  usePageEvents();

  useEffect(() => {
    if (ready) loadPreferences().catch(() => {});
  }, [ready]);

  useEffect(() => {
    if (isManagedAccess(config) && tab === "providers") setActiveSettingsTab("account");
  }, [config, tab]);

  markBootStep(ready ? "frame-render" : "startup-screen-render");
  if (!ready) return <StartupScreen error={error} onRetry={retry} />;
  // After a wipe the setup is not done any more: the wizard has no way back into an empty program.
  const firstRun = setupPending || config.setupVersion < 1;
  const page = setupPending || tab === "wizard" ? (
    <div className="wizard-window">
      <FrameNotices />
      <Wizard onComplete={() => {
        setSetupPending(false);
        wipeOutcome.setState({ text: "" });
        setActiveSettingsTab("dashboard");
      }} onLeave={firstRun ? undefined : () => setActiveSettingsTab(lastSection || "general")} />
    </div>
  ) : (
    <Layout tab={tab} lastSection={lastSection} />
  );
  // Saving may be off before consent or set-up could be stored: the banner that
  // says why stands above the gates.
  return (
    <>
      {insideDesktop() ? <ConsentGate>{page}</ConsentGate> : page}
      <DataStateBanner />
    </>
  );
}
