// The overlay surface: toolbar, banners, the reading area and the status line,
// or only the edge tab while docked.
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useState, type CSSProperties } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { type ResizeDirection, resizeDirections } from "../../foundation/bridge/bridge";
import { currentWindow } from "../../foundation/client/window";
import { noticeLane } from "../../foundation/controls/notice/notice-lane";
import { Notice } from "../../foundation/controls/notice/Notice";
import { useTranslator } from "../../foundation/dictionary/translator";
import { t as message } from "../../foundation/i18n/translate";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, setStealthWarning } from "../../foundation/stores/live-session";
import { setPanicMode, uiPreferences } from "../../foundation/stores/ui-preferences";
import { ReminderBanner } from "../../foundation/components";
import { AnswerView, ErrorNotice } from "../../features/live-session/AnswerView";
import { ScreenSolvePanel } from "../../features/live-session/ScreenSolvePanel";
import { PartialTranscript } from "../../features/live-session/Transcript";
import { readingCopy } from "../../features/teleprompter/reading-copy";
import { ReadingCopyView } from "../../features/teleprompter/ReadingCopyView";
import { TeleprompterView } from "../../features/teleprompter/TeleprompterView";
import { PreflightDialog } from "../../features/session-start/PreflightDialog";
import { PrivateCursor } from "./PrivateCursor";
import { QuickSettings } from "./QuickSettings";
import { ShortcutHints } from "./ShortcutHints";
import { overlaySlots } from "./slots";
import { StatusLine } from "./StatusLine";
import { StealthPattern } from "./StealthPattern";
import { openQuickSettings, setDocked, Toolbar } from "./Toolbar";
import { useConcealKey } from "./use-conceal-key";

function DockTab() {
  const t = useTranslator();
  const leftEdge = useStore(uiPreferences, (p) => p.dockLeftEdge);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const Arrow = leftEdge ? ChevronRight : ChevronLeft;
  return (
    <button
      type="button"
      className={`overlay-docked-tab ${leftEdge ? "edge-left" : "edge-right"}${running ? " session-live" : ""}`}
      aria-label={t("Buka kembali overlay")}
      title={t("Buka overlay | sesi tetap berjalan")}
      onClick={() => void setDocked(false)}
    >
      <Arrow size={16} aria-hidden="true" />
      {running && <span className="sr-only">{t("Sesi aktif")}</span>}
    </button>
  );
}

function Ticker() {
  const t = useTranslator();
  const teleprompter = useStore(uiPreferences, (p) => p.teleprompterConfig);
  const script = useStore(liveSession, (s) => s.currentAnswer.script);
  const question = useStore(liveSession, (s) => s.interviewerQuestion);
  const line = teleprompter.enabled ? teleprompter.text.split("\n")[0] || t("Catatan kosong") : script || question || t("Siap");
  return <p className="overlay-ticker">{line}</p>;
}

function Content() {
  const t = useTranslator();
  const concealed = useStore(uiPreferences, (p) => p.panicMode);
  const compact = useStore(uiPreferences, (p) => p.isCompactTicker);
  const mode = useStore(assistantConfig, (s) => s.config.mode);
  const teleprompter = useStore(uiPreferences, (p) => p.teleprompterConfig.enabled);
  const copy = useStore(readingCopy, (s) => s.copy);
  if (concealed) {
    return (
      <div className="overlay-concealed">
        <p>{t("Teks disembunyikan")}</p>
        <button type="button" className="chip" onClick={() => setPanicMode(false)}>{t("Tampilkan kembali")}</button>
      </div>
    );
  }
  if (compact) return <Ticker />;
  if (copy) return <ReadingCopyView copy={copy} />;
  if (teleprompter) {
    return (
      <>
        <TeleprompterView />
        <ErrorNotice />
      </>
    );
  }
  return (
    <div className="overlay-reading answer-scroll">
      <PartialTranscript />
      {(mode === "interview" || mode === "technical") && <ScreenSolvePanel />}
      <AnswerView />
    </div>
  );
}

/** The failed capture protection, in the notice stack: the answer under the pointer stays put. */
function StealthWarning() {
  const t = useTranslator();
  const warning = useStore(liveSession, (s) => s.stealthWarning);
  if (!warning) return null;
  return (
    <Notice role="alert" className="stealth-warning" dismissLabel={message("common.dismiss")} onDismiss={() => setStealthWarning(null)}>
      {t(warning)}
    </Notice>
  );
}

function ResizeEdges() {
  const start = (direction: ResizeDirection) => (event: React.PointerEvent) => {
    if (event.button !== 0 || !insideDesktop()) return;
    currentWindow().startResizeDragging(direction).catch(() => {});
  };
  return (
    <>
      {resizeDirections.map((direction) => (
        <div key={direction} className={`resize-edge edge-${direction.toLowerCase()}`} aria-hidden="true" onPointerDown={start(direction)} />
      ))}
    </>
  );
}

export function OverlayFrame() {
  const prefs = useStore(uiPreferences, (p) => p);
  const ghost = useStore(liveSession, (s) => s.isGhost);
  const pattern = useStore(liveSession, (s) => s.showStealthPattern);
  const [quickSettings, setQuickSettings] = useState(false);
  useConcealKey(quickSettings);
  useEffect(() => {
    if (prefs.isOverlayDocked) setQuickSettings(false);
  }, [prefs.isOverlayDocked]);
  const copyId = useStore(readingCopy, (s) => s.copy?.id);
  useEffect(() => {
    if (copyId) setQuickSettings(false);
  }, [copyId]);

  if (prefs.isOverlayDocked) return <DockTab />;
  const GuideCoach = overlaySlots.guideCoach;
  const takesClicks = !ghost || prefs.isTemporaryInteractive;
  return (
    // The surface's background colour carries the opacity, so the text and the marker stay opaque.
    <div className="overlay-root" style={{ "--bg-alpha": prefs.bgOpacity } as CSSProperties}>
      <div className="overlay-surface">
        {pattern && <StealthPattern />}
        <Toolbar
          quickSettingsOpen={quickSettings}
          onQuickSettings={() => {
            if (!quickSettings) openQuickSettings();
            setQuickSettings(!quickSettings);
          }}
        />
        <ReminderBanner />
        {quickSettings && <QuickSettings onClose={() => setQuickSettings(false)} />}
        <StealthWarning />
        <Content />
        {/* The notices take this room under the content: none stands over a control. */}
        <div className="notice-stack notice-lane" ref={noticeLane.set} />
        <PrivateCursor />
        <PreflightDialog />
        {GuideCoach && <GuideCoach />}
        {!copyId && <StatusLine />}
        {!prefs.isCompactTicker && <ShortcutHints />}
        {takesClicks && <ResizeEdges />}
      </div>
    </div>
  );
}
