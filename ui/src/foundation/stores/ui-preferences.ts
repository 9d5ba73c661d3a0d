// Page-side preferences of the overlay and settings views; sizes, the private
// cursor and the teleprompter view settings persist in local storage.
import { insideDesktop } from "../bridge/desktop";
import { listenForPage } from "../client/events";
import { createStore } from "../store/store";
import { onStorageChange, readJson, readRaw, writeJson } from "../storage";
import { clampFinite } from "./clamp";
import {
  defaultTeleprompterConfig, sanitiseTeleprompterConfig, storedTeleprompterConfig, type TeleprompterConfig,
} from "./teleprompter-config";

export const uiPreferencesKey = "mirtoai_ui_preferences";
export const teleprompterConfigKey = "mirtoai_teleprompter_config";
export const legacyTeleprompterDraftKey = "mirtoai_legacy_teleprompter_draft";
export const privateCursorKey = "mirtoai_private_cursor_v1";

const sizeRules = {
  overlayWidth: { min: 480, max: 1400, fallback: 680 },
  overlayHeight: { min: 120, max: 900, fallback: 360 },
  bgOpacity: { min: 0.4, max: 0.95, fallback: 0.88 },
  textSize: { min: 14, max: 28, fallback: 16 },
} as const;

type SizeField = keyof typeof sizeRules;
type Sizes = Record<SizeField, number>;
const sizeFields = Object.keys(sizeRules) as SizeField[];

const settingsSections = ["general", "account", "audio", "providers", "appearance", "hotkeys", "privacy", "diagnostics"];

export interface UiPreferencesState extends Sizes {
  privateCursor: boolean;
  teleprompterConfig: TeleprompterConfig;
  isTemporaryInteractive: boolean;
  showHintBar: boolean;
  activeSettingsTab: string;
  lastSettingsSection: string;
  historyIndex: number;
  isCompactTicker: boolean;
  isOverlayDocked: boolean;
  dockLeftEdge: boolean;
  panicMode: boolean;
  teleprompterSearchQuery: string;
  currentRequestId: string | null;
}

const sizeOf = (field: SizeField, value: unknown) => clampFinite(value, sizeRules[field].min, sizeRules[field].max) ?? sizeRules[field].fallback;

function readSizes(): Sizes {
  const stored = readJson(uiPreferencesKey);
  const raw = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {};
  return Object.fromEntries(sizeFields.map((f) => [f, sizeOf(f, raw[f])])) as Sizes;
}

const readPrivateCursor = () => readJson(privateCursorKey) === true;

/** Reads the stored view settings; a non-blank text from an older version moves to the legacy draft once. */
function readTeleprompterConfig(): TeleprompterConfig {
  const config = sanitiseTeleprompterConfig(readJson(teleprompterConfigKey), defaultTeleprompterConfig);
  if (config.text.trim() !== "" && readRaw(legacyTeleprompterDraftKey) === null) {
    writeJson(legacyTeleprompterDraftKey, config.text);
  }
  return storedTeleprompterConfig(config);
}

const defaults = {
  isTemporaryInteractive: false,
  showHintBar: true,
  activeSettingsTab: "dashboard",
  lastSettingsSection: "general",
  historyIndex: 0,
  isCompactTicker: false,
  isOverlayDocked: false,
  dockLeftEdge: false,
  panicMode: false,
  teleprompterSearchQuery: "",
  currentRequestId: null,
};

export const uiPreferences = createStore<UiPreferencesState>({
  ...readSizes(),
  privateCursor: readPrivateCursor(),
  teleprompterConfig: readTeleprompterConfig(),
  ...defaults,
});

// Sizes taken from another window's change, or reset by a wipe, are not written back.
let takingStoredSizes = false;

uiPreferences.subscribe((state, previous) => {
  if (takingStoredSizes) return;
  if (sizeFields.some((f) => state[f] !== previous[f])) {
    writeJson(uiPreferencesKey, Object.fromEntries(sizeFields.map((f) => [f, state[f]])));
  }
});

const setSize = (field: SizeField) => (value: number) => uiPreferences.setState({ [field]: sizeOf(field, value) });
export const setOverlayWidth = setSize("overlayWidth");
export const setOverlayHeight = setSize("overlayHeight");
export const setBgOpacity = setSize("bgOpacity");
export const setTextSize = setSize("textSize");

export function setPrivateCursor(value: unknown): void {
  const on = value === true;
  writeJson(privateCursorKey, on);
  uiPreferences.setState({ privateCursor: on });
}

export const setTemporaryInteractive = (on: boolean) => uiPreferences.setState({ isTemporaryInteractive: on });
export const setShowHintBar = (on: boolean) => uiPreferences.setState({ showHintBar: on });
export const setHistoryIndex = (index: number) => uiPreferences.setState({ historyIndex: index });
export const setIsCompactTicker = (on: boolean) => uiPreferences.setState({ isCompactTicker: on });
export const toggleCompactTicker = () => uiPreferences.setState((s) => ({ isCompactTicker: !s.isCompactTicker }));
export const setPanicMode = (on: boolean) => uiPreferences.setState({ panicMode: on });
export const togglePanicMode = () => uiPreferences.setState((s) => ({ panicMode: !s.panicMode }));
export const setTeleprompterSearchQuery = (query: string) => uiPreferences.setState({ teleprompterSearchQuery: query });
export const setCurrentRequestId = (id: string | null) => uiPreferences.setState({ currentRequestId: id });
export const setOverlayDock = (docked: boolean, leftEdge: boolean) => uiPreferences.setState({ isOverlayDocked: docked, dockLeftEdge: leftEdge });

export function setActiveSettingsTab(tab: string): void {
  uiPreferences.setState(settingsSections.includes(tab) ? { activeSettingsTab: tab, lastSettingsSection: tab } : { activeSettingsTab: tab });
}

export function setTeleprompterConfig(patch: Partial<TeleprompterConfig>): void {
  const current = uiPreferences.getState().teleprompterConfig;
  const next = sanitiseTeleprompterConfig({ ...current, ...patch }, current);
  // Only a change of what is stored is written: the text and the scrolling are
  // not, and an absent key (as a data wipe leaves it) already reads as the defaults.
  const stored = storedTeleprompterConfig(next);
  if (JSON.stringify(stored) !== JSON.stringify(storedTeleprompterConfig(current))) writeJson(teleprompterConfigKey, stored);
  uiPreferences.setState({ teleprompterConfig: next });
}

export const toggleTeleprompterAutoScroll = () =>
  setTeleprompterConfig({ isAutoScroll: !uiPreferences.getState().teleprompterConfig.isAutoScroll });
export const toggleTeleprompterEnabled = () =>
  setTeleprompterConfig({ enabled: !uiPreferences.getState().teleprompterConfig.enabled });

/** The drawn pointer shows only while the overlay is protected, takes clicks and is not docked. */
export function privateCursorActive(state: UiPreferencesState, overlay: { stealth: boolean; clickThrough: boolean }): boolean {
  return (
    state.privateCursor &&
    overlay.stealth &&
    (!overlay.clickThrough || state.isTemporaryInteractive) &&
    !state.isOverlayDocked &&
    insideDesktop()
  );
}

/**
 * After a data wipe: the settings go back to their defaults in memory only, so
 * no key is left behind (an absent key reads as these defaults), and the
 * first-run tab opens.
 */
export function resetUiPreferencesAfterWipe(): void {
  takingStoredSizes = true;
  uiPreferences.setState({
    teleprompterConfig: storedTeleprompterConfig(defaultTeleprompterConfig),
    privateCursor: false,
    isCompactTicker: false,
    panicMode: false,
    ...(Object.fromEntries(sizeFields.map((f) => [f, sizeRules[f].fallback])) as Sizes),
    activeSettingsTab: "wizard",
  });
  takingStoredSizes = false;
}

onStorageChange((key) => {
  if (key === privateCursorKey) uiPreferences.setState({ privateCursor: readPrivateCursor() });
  if (key === uiPreferencesKey) {
    takingStoredSizes = true;
    uiPreferences.setState(readSizes());
    takingStoredSizes = false;
  }
  if (key === teleprompterConfigKey) {
    const current = uiPreferences.getState().teleprompterConfig;
    const next = sanitiseTeleprompterConfig(readJson(teleprompterConfigKey), current);
    uiPreferences.setState({ teleprompterConfig: { ...next, text: current.text, isAutoScroll: current.isAutoScroll } });
  }
});

listenForPage("overlay-dock-changed", ({ docked, leftEdge }) => setOverlayDock(docked, leftEdge));
