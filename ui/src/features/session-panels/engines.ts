// Which AI service a transcription or answer choice needs a key for.
import type { ProviderId, ProviderKeyStatus, TranscriptionEngine } from "../../foundation/client/records";

export const serviceLabel = (provider: ProviderId) => (provider === "groq" ? "API kuota gratis" : "API utama");

export interface EngineChoice {
  transcriptionEngine: TranscriptionEngine;
  answerProvider: ProviderId;
}

/** The service of the changed half of a choice that still lacks a key; local transcription needs none. */
export function missingKey(changed: "transcription" | "answer", choice: EngineChoice, keys: ProviderKeyStatus[]): ProviderId | null {
  const needed = changed === "answer"
    ? choice.answerProvider
    : choice.transcriptionEngine === "localWhisper" ? null : choice.transcriptionEngine;
  if (!needed) return null;
  return keys.some((k) => k.provider === needed && k.hasKey) ? null : needed;
}
