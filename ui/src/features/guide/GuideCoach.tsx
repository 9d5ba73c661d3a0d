// The guided tour's coach for one page: it highlights the current step's
// control, explains it, checks its gate and moves through the tour. It sits on
// top of the page, outside its layout.
import { Check, ChevronDown, ChevronUp, Compass, X } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { listAudioDevices, localModelsStatus } from "../../foundation/client/commands";
import { useAppEvent } from "../../foundation/client/use-app-event";
import { currentWindow } from "../../foundation/client/window";
import { translateSource } from "../../foundation/dictionary/translator";
import { localeStore } from "../../foundation/i18n/locale-store";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { setActiveSettingsTab, setIsCompactTicker, setPanicMode, uiPreferences } from "../../foundation/stores/ui-preferences";
import { useEscapeLayer } from "../../foundation/components/escape-layers";
import type { LocalModelStatus } from "../../foundation/client/records";
import { loopbackAvailable } from "../session-start/readiness";
import { account, loadAccount, loadPreferences, preferences } from "../../foundation/stores";
import { interviews } from "../../foundation/stores/interviews";
import { loadScripts, scriptStore } from "../teleprompter/script-store";
import { gateMessage } from "./gates";
import {
  closeTour, currentResolvedStep, currentTour, finishTour, guide, loadGuide, moveTour, openCurrentStep,
} from "./guide-store";
import { highlightRect, placeCoach, type CoachPlacement, type Rect } from "./placement";
import type { GuideSurface } from "./steps";
import "./guide.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

const ignore = () => {};

/** What the gates need beyond the stores: the loopback devices and local models, reloaded on focus and model changes. */
function useGateLoads(running: boolean, needsScripts: boolean) {
  const [devices, setDevices] = useState<string[]>([]);
  const [models, setModels] = useState<LocalModelStatus[]>([]);
  const load = useCallback(() => {
    if (!insideDesktop()) return;
    const config = assistantConfig.getState().config;
    const managed = isManagedAccess(config);
    loadPreferences().catch(ignore);
    loadProfiles().catch(ignore);
    listAudioDevices("loopback").then(setDevices, ignore);
    if (managed) loadAccount().catch(ignore);
    else localModelsStatus().then(setModels, ignore);
    if (needsScripts && config.profileId) loadScripts(config.profileId).catch(ignore);
  }, [needsScripts]);
  useEffect(() => {
    if (!running) return;
    load();
    window.addEventListener("focus", load);
    return () => window.removeEventListener("focus", load);
  }, [running, load]);
  useAppEvent("local-models-changed", () => {
    if (running) load();
  });
  return { devices, models };
}

/** The highlighted element's rectangle, measured at most once per frame while anything could move it. */
function useHighlight(target: string | null, page: string | undefined, card: HTMLElement | null): Rect | null {
  const [rect, setRect] = useState<Rect | null>(null);
  useEffect(() => {
    if (target === null) {
      setRect(null);
      return;
    }
    let element: Element | null = null;
    let frame = 0;
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => schedule());
    if (card) sizes?.observe(card);
    // Targets and tab ids are the tours' own fixed names, safe inside a selector.
    const find = () => document.querySelector(`[data-guide="${target}"]`)
      ?? (page ? document.querySelector(`[data-guide-page="${page}"]`) : null);
    const measure = () => {
      frame = 0;
      const found = find();
      if (found !== element) {
        if (element) sizes?.unobserve(element);
        element = found;
        if (element) {
          sizes?.observe(element);
          element.scrollIntoView?.({ block: "nearest", inline: "nearest" });
        }
      }
      if (!element) {
        setRect(null);
        return;
      }
      const box = element.getBoundingClientRect();
      const next = highlightRect(box, window.innerWidth, window.innerHeight);
      setRect((old) => (old && old.left === next.left && old.top === next.top && old.right === next.right && old.bottom === next.bottom ? old : next));
    };
    function schedule() {
      if (frame === 0) frame = requestAnimationFrame(measure);
    }
    const tree = new MutationObserver(schedule);
    tree.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["data-guide", "data-guide-page"] });
    window.addEventListener("resize", schedule);
    window.addEventListener("scroll", schedule, true);
    measure();
    return () => {
      if (frame) cancelAnimationFrame(frame);
      sizes?.disconnect();
      tree.disconnect();
      window.removeEventListener("resize", schedule);
      window.removeEventListener("scroll", schedule, true);
    };
  }, [target, page, card]);
  return rect;
}

export function GuideCoach({ surface }: { surface: GuideSurface }) {
  const state = useStore(guide, (s) => s);
  const locale = useStore(localeStore, (s) => s.locale);
  const config = useStore(assistantConfig, (s) => s.config);
  const activeTab = useStore(uiPreferences, (s) => s.activeSettingsTab);
  const sessionRuns = useStore(liveSession, sessionBusy);
  const prefs = useStore(preferences, (s) => s);
  const profileList = useStore(profiles, (s) => s.profiles);
  const accountStatus = useStore(account, (s) => s.status);
  const scripts = useStore(scriptStore, (s) => s);
  const [collapsed, setCollapsed] = useState(false);
  const [card, setCard] = useState<HTMLElement | null>(null);
  const [size, setSize] = useState({ width: 0, height: 0, window: { width: window.innerWidth, height: window.innerHeight } });
  const titleRef = useRef<HTMLHeadingElement>(null);
  const returnFocus = useRef<Element | null>(null);

  const tour = currentTour(state);
  const step = useMemo(() => currentResolvedStep(state), [state, config.accessMode]);
  const running = tour !== undefined && step !== undefined;
  const { devices, models } = useGateLoads(running, tour?.steps.some((s) => s.gate === "script") === true);
  const en = locale === "en-US";
  const t = (text: string) => translateSource(text, locale);

  useEffect(() => {
    loadGuide().catch(ignore);
  }, []);

  // A live session ends the tour.
  useEffect(() => {
    if (running && sessionRuns) closeTour().catch(ignore);
  }, [running, sessionRuns]);

  const stepHere = running && step.surface === surface;
  const visible = stepHere && (surface !== "settings" || activeTab === step.page);

  // Each new step of this page brings its tab forward and its window to the front.
  const stepKey = running ? `${tour.id}:${state.progress.cursor}` : "";
  useEffect(() => {
    if (!stepHere) return;
    if (surface === "settings" && step.page) setActiveSettingsTab(step.page);
    if (surface === "settings" && step.page === "interviews") interviews.setState({ section: step.view === "companies" ? "companies" : "plans" });
    if (surface === "overlay") {
      setIsCompactTicker(false);
      setPanicMode(false);
    }
    if (insideDesktop()) currentWindow().setFocus().catch(ignore);
  }, [stepKey]);

  // Focus: the title while a step shows here; back where it was when the tour ends.
  useEffect(() => {
    if (!running) return;
    if (returnFocus.current === null) returnFocus.current = document.activeElement;
    return undefined;
  }, [running]);
  useEffect(() => {
    if (visible) titleRef.current?.focus();
  }, [visible, stepKey]);
  useEffect(() => {
    if (running || returnFocus.current === null) return;
    const back = returnFocus.current;
    returnFocus.current = null;
    const fallback = surface === "settings" ? '[data-guide="nav-guide"]' : '[data-guide="overlay-play"]';
    const to = back instanceof HTMLElement && back.isConnected && back !== document.body ? back : document.querySelector<HTMLElement>(fallback);
    to?.focus();
  }, [running, surface]);

  useEscapeLayer(running, "coach", () => void closeTour().catch(ignore));

  const rect = useHighlight(visible ? step.target : null, step?.page, card);

  useLayoutEffect(() => {
    if (!card) return;
    const measure = () => setSize({ width: card.offsetWidth, height: card.offsetHeight, window: { width: window.innerWidth, height: window.innerHeight } });
    measure();
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    sizes?.observe(card);
    window.addEventListener("resize", measure);
    return () => {
      sizes?.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [card]);

  if (!running) return null;

  const count = tour.steps.length;
  const cursor = state.progress.cursor;
  const last = cursor === count - 1;
  const gate = gateMessage(step.gate, tour, {
    config, profiles: profileList, preferences: prefs.preferences, keys: prefs.keys, models,
    loopbackAvailable: loopbackAvailable(prefs.preferences, devices), account: accountStatus, scripts,
  }, locale);
  const blocking = gate !== null && !step.optional;
  const tourTitle = t(tour.title);
  const title = en ? step.enTitle : t(step.idTitle);
  const text = en ? step.enText : t(step.idText);
  const placement: CoachPlacement = visible
    ? placeCoach(size.window.width, size.window.height, rect, size.width, size.height)
    : placeCoach(size.window.width, size.window.height, null, size.width, size.height);
  const elsewhere = step.surface !== surface
    ? (step.surface === "overlay" ? "Lanjutkan langkah ini di overlay." : "Lanjutkan langkah ini di aplikasi utama.")
    : "Buka kembali halaman untuk langkah ini.";
  const openLabel = step.surface === "overlay" && surface !== "overlay" ? "Buka overlay" : "Buka langkah";
  const move = (delta: number, skip = false) => {
    moveTour(delta, skip).then(openCurrentStep, ignore);
  };
  const finish = () => {
    finishTour().then(() => {
      if (surface === "settings") setActiveSettingsTab("guide");
    }, ignore);
  };

  return (
    <>
      {visible && rect && (
        <div className="guide-spotlight" aria-hidden="true"
          style={{ left: rect.left, top: rect.top, width: rect.right - rect.left, height: rect.bottom - rect.top }} />
      )}
      <section ref={setCard} className={`guide-coach${collapsed ? " is-collapsed" : ""}`} role="dialog"
        aria-label={en ? `Guide: ${tourTitle}` : `Panduan ${tourTitle}`} data-testid="guide-coach" data-side={placement.side}
        style={{ left: placement.left, top: placement.top }}>
        <header className="guide-coach-header">
          <Compass size={15} aria-hidden="true" />
          <span className="guide-coach-tour">{tourTitle} | {cursor + 1}/{count}</span>
          <button type="button" aria-label={t(collapsed ? "Perluas panduan" : "Ringkas panduan")}
            title={t(collapsed ? "Perluas panduan" : "Ringkas panduan")} aria-expanded={!collapsed} onClick={() => setCollapsed((c) => !c)}>
            {collapsed ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronUp size={15} aria-hidden="true" />}
          </button>
          <button type="button" aria-label={t("Keluar dari tur")} title={t("Keluar dari tur")}
            disabled={state.busy} onClick={() => void closeTour().catch(ignore)}>
            <X size={15} aria-hidden="true" />
          </button>
        </header>
        <div className="guide-progress" aria-hidden="true"><span style={{ width: `${((cursor + 1) / count) * 100}%` }} /></div>
        {!collapsed && (
          <div className="guide-coach-body">
            <h2 ref={titleRef} tabIndex={-1}>
              {title}
              {step.optional && <span className="guide-optional">{t("Opsional")}</span>}
            </h2>
            {visible ? (
              <>
                <p>{text}</p>
                {!rect && <p className="setting-hint">{t("Buka kontrol yang dijelaskan untuk melanjutkan.")}</p>}
                {blocking && <p className="guide-gate" role="status">{gate}</p>}
              </>
            ) : (
              <>
                <p className="setting-hint">{t(elsewhere)}</p>
                <button type="button" className="button button-secondary"
                  disabled={openLabel === "Buka overlay" && !insideDesktop()} onClick={() => void openCurrentStep()}>
                  {t(openLabel)}
                </button>
              </>
            )}
            <FormMessage>{state.error}</FormMessage>
          </div>
        )}
        <footer className="guide-coach-footer">
          <button type="button" className="button button-secondary" disabled={cursor === 0 || state.busy} onClick={() => move(-1)}>{t("Kembali")}</button>
          <span className="guide-coach-spacer" />
          {step.optional && !last && (
            <button type="button" className="button button-secondary" disabled={state.busy} onClick={() => move(1, true)}>{t("Lewati")}</button>
          )}
          {last ? (
            <button type="button" className="button button-primary" disabled={state.busy || !visible || gate !== null} onClick={finish}>
              <Check size={14} aria-hidden="true" />{t("Selesai")}
            </button>
          ) : (
            <button type="button" className="button button-primary" disabled={state.busy || !visible || blocking} onClick={() => move(1)}>{t("Lanjut")}</button>
          )}
        </footer>
      </section>
    </>
  );
}

/** The overlay's coach, for the overlay's slot. */
export const OverlayGuideCoach = () => <GuideCoach surface="overlay" />;
