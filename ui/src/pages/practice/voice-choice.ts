// The system voice that reads a question, and the portrait that goes with it.
export type PortraitVariant = "neutral" | "masculine" | "feminine";

export interface SystemVoice {
  name: string;
  lang: string;
  localService: boolean;
}

const masculine = new Set(["andika", "david", "mark", "guy", "george", "ryan", "james", "richard", "ravi", "prabhat", "sean"]);
const feminine = new Set(["zira", "jenny", "aria", "hazel", "susan", "sonia", "catherine", "linda", "heera", "neerja"]);

const primaryTag = (lang: string) => lang.split(/[-_]/)[0].toLowerCase();

/**
 * A voice on this computer for the run's language ("id" or "en"). Some engines
 * report their on-device voices as remote; `onDevice` says so for all of them.
 */
export function chooseVoice<V extends SystemVoice>(voices: readonly V[], language: string, onDevice = false): V | null {
  const local = voices.filter((voice) => (voice.localService || onDevice) && primaryTag(voice.lang) === language);
  const full = language === "id" ? "id-id" : "en-us";
  return (
    local.find((voice) => /natural|neural/i.test(voice.name)) ??
    local.find((voice) => voice.lang.toLowerCase().replace("_", "-") === full) ??
    local[0] ??
    null
  );
}

export function portraitVariant(voiceName: string): PortraitVariant {
  const match = /^Microsoft\s+([a-z]+)\b/i.exec(voiceName);
  const word = match?.[1].toLowerCase() ?? "";
  if (masculine.has(word)) return "masculine";
  if (feminine.has(word)) return "feminine";
  return "neutral";
}
