// The teleprompter view settings and their sanitising rules.
import { clampFinite } from "./clamp";

export interface TeleprompterConfig {
  enabled: boolean;
  text: string;
  isAutoScroll: boolean;
  scrollSpeed: number;
  mode: "notes" | "teleprompter";
  fontSize: number;
  bionicReading: boolean;
  eyelineCentered: boolean;
}

export const defaultTeleprompterConfig: TeleprompterConfig = {
  enabled: false,
  text: "",
  isAutoScroll: false,
  scrollSpeed: 2,
  mode: "teleprompter",
  fontSize: 20,
  bionicReading: false,
  eyelineCentered: true,
};

const bool = (value: unknown, previous: boolean) => (typeof value === "boolean" ? value : previous);

/** Each field of `input` that fits its rule is taken; any other keeps the previous value. */
export function sanitiseTeleprompterConfig(input: unknown, previous: TeleprompterConfig): TeleprompterConfig {
  const raw = typeof input === "object" && input !== null ? (input as Record<string, unknown>) : {};
  return {
    enabled: bool(raw.enabled, previous.enabled),
    text: typeof raw.text === "string" ? raw.text : previous.text,
    isAutoScroll: bool(raw.isAutoScroll, previous.isAutoScroll),
    scrollSpeed: clampFinite(raw.scrollSpeed, 1, 5) ?? previous.scrollSpeed,
    mode: raw.mode === "notes" || raw.mode === "teleprompter" ? raw.mode : previous.mode,
    fontSize: clampFinite(raw.fontSize, 16, 36) ?? previous.fontSize,
    bionicReading: bool(raw.bionicReading, previous.bionicReading),
    eyelineCentered: bool(raw.eyelineCentered, previous.eyelineCentered),
  };
}

/** The stored form never holds the text or the scrolling state. */
export const storedTeleprompterConfig = (config: TeleprompterConfig): TeleprompterConfig => ({ ...config, text: "", isAutoScroll: false });
