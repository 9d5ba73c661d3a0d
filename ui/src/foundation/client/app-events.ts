// The 28 events the core sends to every window, with their payloads as the
// pages read them. The pages emit none.
import type { AppPreferences, AssistantConfig, SettingsPage, UpdateStatus } from "./records";

export interface AppEvents {
  "copilot-event": { type: string; payload: Record<string, unknown> };
  "assistant-config": AssistantConfig;
  "app-preferences": AppPreferences;
  "window-mode": { stealth: boolean; clickThrough: boolean; hidden: boolean; bgOpacity: number };
  "settings-page": SettingsPage;
  "hotkeys-changed": null;
  "overlay-dock-changed": { docked: boolean; leftEdge: boolean };
  "overlay-layout-reset": null;
  "interview-reminder": { title: string; scheduledAt: number; planId: string; minutesBefore: number; nativeSent: boolean };
  "capture-protection-error": string;
  "history-changed": null;
  "review-close": null;
  /** The practice window is gone. */
  "practice-closed": null;
  "parlune-update": UpdateStatus;
  "local-models-changed": null;
  "local-model-progress": { model: string; downloadedBytes: number; totalBytes: number };
  "audio-probe": { peakRms: number; detected: boolean; finished: boolean; device: string };
  "interviews-changed": null;
  "profiles-changed": null;
  "presets-changed": null;
  "credentials-changed": null;
  "privacy-changed": null;
  /** The profile whose scripts changed. */
  "teleprompter-changed": string;
  /** The removed profile's id. */
  "profile-removed": string;
  "knowledge-changed": null;
  /** The label of the window whose command changed the account, or "*" after a data wipe. */
  "account-changed": string;
  "community-share-finished": { sessionId: string; saved: boolean; failed: boolean };
  "guide-progress": { revision: number; tourId: string | null; cursor: number; skipped: number[] };
}

export type AppEventName = keyof AppEvents;
