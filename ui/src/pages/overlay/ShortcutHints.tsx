// The essential shortcuts for the current mode, as bound now.
import { showSettings } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession } from "../../foundation/stores/live-session";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { hotkeyMap } from "./hotkeys";
import { run } from "./run-command";

export const normalCursorCombo = "Ctrl+Shift+F8";

interface Hint { action: string; label: string; hint?: string }

export function shortcutEntries(mode: string): Hint[] {
  const shared: Hint[] = [
    { action: "toggleHidden", label: "Tampil / sembunyi", hint: "Pintasan global sesuai pengaturan yang terdaftar." },
    { action: "temporaryInteractive", label: "Tahan: interaksi", hint: "Tahan kombinasi ini agar overlay bisa diklik saat Klik tembus aktif." },
  ];
  if (mode === "teleprompter") return shared;
  return [
    {
      action: "forceAnswer",
      label: mode === "meeting" ? "Ringkas" : mode === "translate" ? "Terjemahkan" : "Jawab",
      hint: "Perlu sesi aktif dan transkrip yang sudah selesai.",
    },
    ...(mode === "interview" || mode === "technical" ? [{ action: "screenSolve", label: "Screen Solve", hint: "Perlu sesi aktif." }] : []),
    { action: "cancelGeneration", label: "Batal AI", hint: "Batalkan jawaban AI berjalan; bukan tombol Stop sesi audio." },
    ...shared,
  ];
}

export function ShortcutHints() {
  const t = useTranslator();
  const mode = useStore(assistantConfig, (s) => s.config.mode);
  const map = useStore(hotkeyMap, (m) => m);
  const privateCursor = useStore(uiPreferences, (p) => p.privateCursor);
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const entries = shortcutEntries(mode).filter((entry) => map[entry.action]);
  return (
    <nav className="shortcut-hints" aria-label={t("Pintasan penting")}>
      {entries.length === 0 && <span className="answer-hint">{t("Pintasan belum tersedia")}</span>}
      {entries.map((entry) => (
        <span key={entry.action} className="shortcut-hint" title={entry.hint ? t(entry.hint) : undefined}>
          {entry.label === "Screen Solve" ? entry.label : t(entry.label)} <kbd className="shortcut-keys">{map[entry.action]}</kbd>
        </span>
      ))}
      {privateCursor && stealth && (
        <span className="shortcut-hint">
          {t("Kursor normal")} <kbd className="shortcut-keys">{normalCursorCombo}</kbd> <span className="answer-hint">{t("Lokal")}</span>
        </span>
      )}
      <button type="button" className="chip" title={t("Pengaturan pintasan")} onClick={() => run(() => showSettings("hotkeys"))}>
        {t("Lihat semua pintasan")}
      </button>
    </nav>
  );
}
