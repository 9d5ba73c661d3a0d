// The workspace tab: readiness of the audio and AI set-up, the start and stop
// button, and the session's panels.
import { LoaderCircle, Play, Square } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { listAudioDevices, localModelsStatus, showOverlay, stopSession } from "../../../foundation/client/commands";
import { listen } from "../../../foundation/client/events";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing } from "../../../foundation/stores/live-session";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { StatusPill } from "../../../foundation/components/StatusPill";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { guide } from "../../../features/guide/guide-store";
import { LanguagePicker } from "../../../features/session-options/LanguagePicker";
import { modeIcons } from "../../../features/session-options/mode-icons";
import { answerLanguageLabel, modeEntry } from "../../../features/session-options/modes";
import { TranslationPicker } from "../../../features/session-options/TranslationPicker";
import { startLiveSession } from "../../../features/session-start/preflight";
import type { LocalModelStatus } from "../../../foundation/client/records";
import { loopbackAvailable, sessionReadiness } from "../../../features/session-start/readiness";
import { account, loadAccount, loadPreferences, preferences } from "../../../foundation/stores";
import { tabOffered } from "../frame/navigation";
import { ScriptLibrary } from "../../../features/teleprompter/ScriptLibrary";
import { AssistantControls } from "../../../features/session-panels/AssistantControls";
import { InterviewPlanPicker } from "../../../features/session-panels/InterviewPlanPicker";
import { SessionPresets } from "../../../features/session-panels/SessionPresets";
import { SharingSwitch } from "../../../features/privacy/SharingSwitch";
import { singleCheck } from "./readiness-check";
import type { AssistantConfig } from "../../../foundation/client/records";
import { Notice } from "../../../foundation/controls/notice/Notice";

const setupLabels = { account: "Buka akun", audio: "Atur audio", providers: "Atur koneksi AI" } as const;

export function Launcher() {
  const t = useTranslator();
  const config = useStore(assistantConfig, (s) => s.config);
  const prefs = useStore(preferences, (s) => s);
  const accountStatus = useStore(account, (s) => s.status);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const finalizing = useStore(liveSession, sessionFinalizing);
  const [devices, setDevices] = useState<string[]>([]);
  const [models, setModels] = useState<LocalModelStatus[]>([]);
  const [checking, setChecking] = useState(insideDesktop());
  const [failed, setFailed] = useState(false);
  const [recheck, setRecheck] = useState(0);
  const { busy: working, error, setError, run } = useBusyAction();
  const { busy: saving, run: runSave } = useBusyAction(setError);
  const teleprompter = config.mode === "teleprompter";
  const touring = useStore(guide, (s) => s.progress.tourId !== null);

  const checker = useMemo(() => singleCheck(async () => {
    const managedNow = isManagedAccess(assistantConfig.getState().config);
    try {
      const [, listed, localModels] = await Promise.all([
        loadPreferences(),
        listAudioDevices("loopback"),
        managedNow ? Promise.resolve([]) : localModelsStatus(),
        managedNow ? loadAccount() : Promise.resolve(),
      ]);
      setDevices(listed);
      setModels(localModels);
      setFailed(false);
    } catch {
      setFailed(true);
    }
  }, setChecking), []);

  useEffect(() => {
    if (!insideDesktop() || teleprompter) return;
    checker.trigger();
    const onFocus = () => checker.trigger();
    window.addEventListener("focus", onFocus);
    const stopModels = listen("local-models-changed", () => {
      if (!isManagedAccess(assistantConfig.getState().config)) checker.trigger();
    });
    return () => {
      window.removeEventListener("focus", onFocus);
      stopModels.then((stop) => stop(), () => {});
    };
  }, [checker, teleprompter]);

  useEffect(() => {
    if (recheck > 0) checker.trigger();
  }, [checker, recheck]);

  useEffect(() => () => checker.stop(), [checker]);

  const readiness = sessionReadiness({
    config,
    preferences: prefs.preferences,
    keys: prefs.keys,
    models,
    loopbackAvailable: loopbackAvailable(prefs.preferences, devices),
    account: accountStatus,
  });
  const checkDone = insideDesktop() && !checking && !failed;
  const idle = !running && !working && !finalizing;

  // The pill's status word picks its tone.
  const [pill, tone] = finalizing ? ["Menyelesaikan sesi", "active"]
    : working ? ["Memproses sesi", "active"]
    : running ? ["Sesi berjalan", "active"]
    : !insideDesktop() ? ["Pratinjau", "neutral"]
    : checking ? ["Memeriksa kesiapan", "neutral"]
    : failed ? ["Pemeriksaan gagal", "pending"]
    : readiness.ready ? ["Siap dimulai", "ready"]
    : ["Perlu diatur", "pending"];

  let detail = "";
  if (idle && !insideDesktop()) detail = t("Mulai sesi dari aplikasi desktop.");
  else if (idle && checkDone && readiness.reason && !readiness.ready) detail = t(readiness.reason);
  else if (idle && checkDone && readiness.ready && config.mode === "meeting" && !readiness.hasAnswer) detail = t("Transkrip saja");

  const startOrStop = () => run(async () => {
    if (running) await stopSession();
    else if (await startLiveSession()) await showOverlay();
  });

  function save(patch: Partial<AssistantConfig>): void {
    setError("");
    void runSave(() => saveAssistantConfig(patch));
  }

  if (teleprompter) return <ScriptLibrary />;

  const setupTarget = checkDone && !readiness.ready ? readiness.target : null;
  let button;
  if (idle && insideDesktop() && !checking && failed) {
    button = <button type="button" className="button button-secondary" onClick={() => setRecheck((n) => n + 1)}>{t("Periksa ulang")}</button>;
  } else if (idle && setupTarget && tabOffered(setupTarget, config)) {
    button = <button type="button" className="button button-secondary" onClick={() => setActiveSettingsTab(setupTarget)}>{t(setupLabels[setupTarget])}</button>;
  } else {
    const label = finalizing ? "Menyelesaikan…" : working ? "Memproses…" : running ? "Hentikan sesi" : "Mulai sesi";
    const spinning = working || finalizing || (checking && !running);
    const disabled = working || finalizing || !insideDesktop() || (!running && (saving || !readiness.ready || !checkDone));
    button = (
      <button type="button" className={`button ${running ? "button-danger" : "button-primary"}`} disabled={disabled} onClick={() => void startOrStop()}>
        {spinning ? <LoaderCircle size={15} className="spin" aria-hidden="true" /> : running ? <Square size={15} aria-hidden="true" /> : <Play size={15} aria-hidden="true" />}
        {t(label)}
      </button>
    );
  }
  const busy = running || saving || working;
  const interviewLike = config.mode === "interview" || config.mode === "technical";
  const mode = modeEntry(config.mode);
  const ModeIcon = modeIcons[mode.mode];
  const pickersDisabled = saving || working || finalizing;

  return (
    <section className="settings-section launcher">
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      <div className="panel" data-guide="session-defaults">
        <h3>{t("Kontrol sesi")}</h3>
        <div className="launcher-mode">
          <ModeIcon size={18} aria-hidden="true" />
          <div>
            <div className="setting-title">{t(mode.label)}</div>
            <div className="setting-hint">{t(mode.description)}</div>
          </div>
          {interviewLike && (
            <div className="range-toggle" role="group" aria-label={t("Fokus wawancara")}>
              <button type="button" aria-pressed={config.mode === "interview"} disabled={busy} onClick={() => save({ mode: "interview" })}>{t("Umum")}</button>
              {/* The strip above leaves the focus out, so a tour of the technical interview points here. */}
              <button type="button" aria-pressed={config.mode === "technical"} disabled={busy} data-guide="feature-technical"
                onClick={() => save({ mode: "technical" })}>{t("Teknis")}</button>
            </div>
          )}
        </div>
        <div className="launcher-languages" role="group" aria-label={t("Bahasa")}>
          <label className="setting-row">
            <span className="setting-title">{t("Bahasa sumber")}</span>
            <LanguagePicker label={t("Bahasa sumber")} value={config.sourceLanguage} disabled={pickersDisabled}
              onChange={(v) => save({ sourceLanguage: v })} />
          </label>
          <label className="setting-row">
            <span className="setting-title">{t(answerLanguageLabel(config.mode))}</span>
            <LanguagePicker label={t(answerLanguageLabel(config.mode))} value={config.answerLanguage} disabled={pickersDisabled}
              onChange={(v) => save({ answerLanguage: v })} />
          </label>
          {config.mode !== "translate" && (
            <label className="setting-row">
              <span className="setting-title">{t("Terjemahan")}</span>
              <TranslationPicker config={config} disabled={pickersDisabled} onChange={save} />
            </label>
          )}
        </div>
        <div className="setting-row">
          <div className="setting-title">{t("Kontrol pendukung")}</div>
          <div className="button-row">
            {tabOffered("audio", config) && (
              <button type="button" className="button button-secondary" title={t("Periksa apakah Parlune menangkap suara speaker atau headset.")}
                onClick={() => setActiveSettingsTab("audio")}>{t("Uji audio")}</button>
            )}
            {tabOffered("privacy", config) && (
              <button type="button" className="button button-secondary" onClick={() => setActiveSettingsTab("privacy")}>
                {t("Riwayat teks")}: {prefs.preferences?.saveTranscripts ? t("Aktif") : t("Nonaktif")}
              </button>
            )}
          </div>
        </div>
      </div>
      <div className="panel launcher-bar" data-guide="session-launch">
        <StatusPill status={tone}>{t(pill)}</StatusPill>
        <span className="setting-hint launcher-detail">{detail}</span>
        {button}
      </div>
      {interviewLike && (
        <details className="panel" open={touring || undefined}>
          <summary>{t("Rencana wawancara")} <span className="setting-hint">{config.interviewPlanId ? t("Dipilih") : t("Opsional")}</span></summary>
          <InterviewPlanPicker />
        </details>
      )}
      <details className="panel" open={touring || undefined}>
        <summary>{t("Pengaturan sesi")} <span className="setting-hint">{config.mode === "translate" ? t("Pemicu, istilah") : t("Respons, istilah, referensi")}</span></summary>
        <AssistantControls withModes={false} />
      </details>
      <details className="panel" data-guide="presets" open={touring || undefined}>
        <summary>{t("Preset sesi")}</summary>
        <SessionPresets />
      </details>
      {interviewLike && <SharingSwitch />}
    </section>
  );
}
