// What must hold before a tour step may be passed. A message (an Indonesian
// source text) means blocked; null means passed.
import type { AccountStatus, AppPreferences, AssistantConfig, Locale, Profile, ProviderKeyStatus } from "../../foundation/client/records";
import { translateSource } from "../../foundation/dictionary/translator";
import type { ScriptStoreState } from "../teleprompter/script-store";
import type { LocalModelStatus } from "../../foundation/client/records";
import { sessionReadiness } from "../session-start/readiness";
import type { GuideGate } from "./steps";
import type { GuideTour } from "./tours";

export interface GateInputs {
  config: AssistantConfig;
  profiles: Profile[];
  preferences: AppPreferences | null;
  keys: ProviderKeyStatus[];
  models: LocalModelStatus[];
  loopbackAvailable: boolean;
  account: AccountStatus | null;
  scripts: ScriptStoreState;
}

/** The mode gate names the tour as shown; Screen Solve is set up in the technical interview mode. */
function modeGateText(tour: GuideTour, locale: Locale): string {
  const title = translateSource(tour.id === "screen-solve" ? "Interview teknis" : tour.title, locale);
  return locale === "en-US" ? `Select ${title} to continue.` : `Pilih ${title} untuk melanjutkan.`;
}

/** The gate's message already in the interface language, or null when it passes. */
export function gateMessage(gate: GuideGate | undefined, tour: GuideTour, inputs: GateInputs, locale: Locale): string | null {
  if (gate === "mode") return tour.mode && inputs.config.mode !== tour.mode ? modeGateText(tour, locale) : null;
  const text = gateSource(gate, tour, inputs);
  return text === null ? null : translateSource(text, locale);
}

function gateSource(gate: Exclude<GuideGate, "mode"> | undefined, tour: GuideTour, inputs: GateInputs): string | null {
  const { config, preferences, keys } = inputs;
  const managed = config.accessMode === "managedPreview";
  const keyFor = (provider: string) => keys.some((k) => k.provider === provider && k.hasKey);
  switch (gate) {
    case undefined:
      return null;
    case "profile":
      return config.profileId && inputs.profiles.some((p) => p.id === config.profileId) ? null : "Simpan dan Gunakan profil terlebih dahulu.";
    case "answer":
      if (managed) return inputs.account?.signedIn ? null : "Masuk ke akun Parlune";
      return preferences && keyFor(preferences.answerProvider) ? null : "Pilih mesin jawaban di atas lalu hubungkan key yang sesuai.";
    case "vision":
      if (managed) return inputs.account?.signedIn ? null : "Masuk ke akun Parlune";
      return keyFor("openAi") ? null : "Hubungkan key API utama untuk Screen Solve.";
    case "transcription": {
      if (managed) return inputs.account?.signedIn ? null : "Masuk ke akun Parlune";
      if (!preferences) return "Memeriksa pilihan transkripsi…";
      if (preferences.transcriptionEngine === "localWhisper") {
        const model = inputs.models.find((m) => m.model === preferences.localWhisperModel);
        return model?.installed && model.cpuSupported ? null : "Unduh model lokal yang dipilih, atau gunakan mesin online dengan key.";
      }
      return keyFor(preferences.transcriptionEngine) ? null : "Hubungkan key mesin transkripsi yang dipilih pada Koneksi AI.";
    }
    case "script": {
      const { scripts } = inputs;
      const selected = scripts.profileId !== "" && scripts.profileId === config.profileId
        ? scripts.scripts.find((s) => s.selected && s.content.trim() !== "") : undefined;
      return selected && config.mode === "teleprompter" ? null : "Simpan naskah dan klik Gunakan di overlay terlebih dahulu.";
    }
    case "ready":
      if (tour.mode && config.mode !== tour.mode) return "Fitur berubah. Pilih kembali fitur yang sedang dipandu.";
      return sessionReadiness({
        config, preferences, keys, models: inputs.models, loopbackAvailable: inputs.loopbackAvailable, account: inputs.account,
      }).reason;
  }
}
