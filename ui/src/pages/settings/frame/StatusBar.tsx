// The status bar: the session's state, the save indicator and the engines in use.
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { isManagedAccess } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing } from "../../../foundation/stores/live-session";
import type { AssistantConfig, ProviderId, TranscriptionEngine } from "../../../foundation/client/records";
import { preferences } from "../../../foundation/stores/preferences";
import { SaveIndicator } from "./SaveIndicator";

export const engineLabel = (engine: TranscriptionEngine | ProviderId) =>
  engine === "localWhisper" ? "Lokal" : engine === "groq" ? "API kuota gratis" : "API utama";

function EngineIndicator({ config }: { config: AssistantConfig }) {
  const t = useTranslator();
  const prefs = useStore(preferences, (s) => s.preferences);
  if (isManagedAccess(config)) return null;
  if (!prefs) return <span className="engine-indicator">{t("Mesin belum dimuat")}</span>;
  return (
    <span className="engine-indicator">
      {t("Transkripsi")}: {t(engineLabel(prefs.transcriptionEngine))} | AI: {t(engineLabel(prefs.answerProvider))}
    </span>
  );
}

export function StatusBar({ config }: { config: AssistantConfig }) {
  const t = useTranslator();
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const finalizing = useStore(liveSession, sessionFinalizing);
  const text = finalizing ? "Menyelesaikan sesi…" : running ? "Sesi aktif" : "Tidak ada sesi aktif";
  return (
    <footer className="settings-statusbar">
      <span className={`session-dot${running ? " is-live" : ""}`} aria-hidden="true" />
      <span>{t(text)}</span>
      <span className="statusbar-spacer" />
      <SaveIndicator />
      <EngineIndicator config={config} />
    </footer>
  );
}
