// The toolbar's pickers for the next request: feature, languages, engines,
// profile and references, or the teleprompter's script. One drop-down is open
// at a time; feature and profile are locked while a session runs or finalizes.
import { BookOpen, Check, Cpu, Languages, Layers, ScrollText, User } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { showSettings } from "../../foundation/client/commands";
import type { AssistantMode } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, isManagedAccess, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { useEscapeLayer, usePanelPlacement } from "../../foundation/components";
import { EngineBar } from "../../features/session-panels/EngineBar";
import { LanguagePicker } from "../../features/session-options/LanguagePicker";
import { assistantModes, modeEntry } from "../../features/session-options/modes";
import { SessionReferences } from "../../features/references/SessionReferences";
import { scriptStore } from "../../features/teleprompter/script-store";
import { ScriptPicker } from "../../features/teleprompter/ScriptPicker";
import { TranslationPicker } from "../../features/session-options/TranslationPicker";
import { VocabularyEditor } from "../../features/session-options/VocabularyEditor";
import { run } from "./run-command";

type Picker = "feature" | "language" | "model" | "profile" | "references" | "script";

const focusable = "button:not(:disabled), input:not(:disabled), textarea:not(:disabled)";

function LanguageChoices() {
  const t = useTranslator();
  const { locale } = useLocale();
  const config = useStore(assistantConfig, (s) => s.config);
  const save = (patch: Parameters<typeof saveAssistantConfig>[0]) => run(() => saveAssistantConfig(patch));
  const next = t("berlaku untuk hasil berikutnya");
  // "Jawaban" alone is the engine bar's "Response" in the dictionary.
  const answerLabel = config.mode === "meeting" ? t("Catatan") : config.mode === "translate" ? t("Terjemahkan ke") : pick(locale, "Jawaban", "Answer");
  return (
    <>
      <p className="answer-hint">{t("Bahasa untuk proses berikutnya")}</p>
      <label className="quick-row" title={next}>
        <span>{t("Sumber")}</span>
        <LanguagePicker label={t("Sumber")} value={config.sourceLanguage} onChange={(v) => save({ sourceLanguage: v })} />
      </label>
      <label className="quick-row" title={next}>
        <span>{answerLabel}</span>
        <LanguagePicker label={answerLabel} value={config.answerLanguage} onChange={(v) => save({ answerLanguage: v })} />
      </label>
      {config.mode !== "translate" && (
        <label className="quick-row">
          <span>{t("Terjemahan")}</span>
          <TranslationPicker config={config} onChange={save} />
        </label>
      )}
    </>
  );
}

function Dropdown({ anchor, onClose, children, label }: { anchor: string; onClose: () => void; children: React.ReactNode; label: string }) {
  const panel = useRef<HTMLDivElement>(null);
  usePanelPlacement(panel, true, `[data-picker='${anchor}']`);
  useEscapeLayer(true, "popover", onClose);
  useEffect(() => {
    panel.current?.querySelector<HTMLElement>(focusable)?.focus();
  }, []);
  return (
    <div className="overlay-menu-layer" onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={panel} className="overlay-panel picker-panel" role="dialog" aria-label={label}>
        {children}
      </div>
    </div>
  );
}

export function HeaderPickers() {
  const t = useTranslator();
  const { locale } = useLocale();
  // The settings page's "Profil" tab has a longer English name; this one is plain.
  const profileWord = pick(locale, "Profil", "Profile");
  const config = useStore(assistantConfig, (s) => s.config);
  const list = useStore(profiles, (s) => s.profiles);
  const busy = useStore(liveSession, sessionBusy);
  const scriptTitle = useStore(scriptStore, (s) => s.scripts.find((script) => script.selected)?.title);
  const [open, setOpen] = useState<Picker | null>(null);
  const buttons = useRef<Partial<Record<Picker, HTMLButtonElement | null>>>({});
  const close = () => {
    if (open) buttons.current[open]?.focus();
    setOpen(null);
  };
  const toggle = (picker: Picker) => {
    if (picker === "profile" && open !== "profile") loadProfiles().catch(() => {});
    setOpen((current) => (current === picker ? null : picker));
  };
  const choose = (patch: { mode?: AssistantMode; profileId?: string | null }) => {
    setOpen(null);
    run(() => saveAssistantConfig(patch));
  };
  const selected = list.find((p) => p.id === config.profileId);
  const mode = modeEntry(config.mode);
  const teleprompter = config.mode === "teleprompter";
  const managed = isManagedAccess(config);
  // "Referensi" alone is a document kind ("Reference") in the dictionary.
  const referencesWord = pick(locale, "Referensi", "References");
  // "Bahasa" alone is the launcher's "Languages" in the dictionary.
  const languageWord = pick(locale, "Bahasa", "Language");
  const chosenReferences = config.knowledgeIds.length;
  const referencesText = chosenReferences > 0 ? `${referencesWord} | ${chosenReferences}` : referencesWord;
  const trigger = (picker: Picker, label: string, icon: React.ReactNode, text: string | null, guide?: string, badge?: number) => (
    <button
      ref={(node) => void (buttons.current[picker] = node)}
      type="button"
      className="chip picker-trigger"
      data-picker={picker}
      data-guide={guide}
      aria-label={label}
      aria-expanded={open === picker}
      onClick={() => toggle(picker)}
    >
      {icon}
      {text !== null && <span className="picker-label">{text}</span>}
      {badge !== undefined && badge > 0 && <span className="picker-badge" aria-hidden="true">{badge}</span>}
    </button>
  );

  return (
    <div className="header-pickers" data-guide="overlay-context">
      {trigger("feature", `${t("Pilih fitur")}: ${t(mode.label)}`, <Layers size={13} aria-hidden="true" />, busy ? null : t(mode.label))}
      {!teleprompter && trigger("language", languageWord, <Languages size={13} aria-hidden="true" />, languageWord)}
      {!teleprompter && !managed && trigger("model", "Model", <Cpu size={13} aria-hidden="true" />, "Model", "overlay-model")}
      {trigger("profile", profileWord, <User size={13} aria-hidden="true" />,
        busy ? null : selected ? `${selected.name} | ${selected.jobTitle}` : profileWord)}
      {!teleprompter && config.mode !== "translate" && trigger("references", referencesText, <BookOpen size={13} aria-hidden="true" />, referencesWord, undefined,
        chosenReferences)}
      {teleprompter && trigger("script", `${t("Pilih naskah")}: ${scriptTitle ?? t("Naskah")}`, <ScrollText size={13} aria-hidden="true" />,
        scriptTitle ?? t("Naskah"))}
      {open === "feature" && (
        <Dropdown anchor="feature" label={t("Pilih fitur")} onClose={close}>
          {busy && <p className="answer-hint">{t("Selesaikan sesi sebelum berganti fitur.")}</p>}
          {assistantModes.map((entry) => (
            <button key={entry.mode} type="button" className="picker-option" disabled={busy} onClick={() => choose({ mode: entry.mode })}>
              <span>
                <strong>{t(entry.label)}</strong>
                <small>{t(entry.description)}</small>
              </span>
              {entry.mode === config.mode && <Check size={13} aria-label="✓" />}
            </button>
          ))}
        </Dropdown>
      )}
      {open === "profile" && (
        <Dropdown anchor="profile" label={profileWord} onClose={close}>
          {busy && <p className="answer-hint">{t("Selesaikan sesi sebelum mengganti profil.")}</p>}
          <button type="button" className="picker-option" disabled={busy} onClick={() => choose({ profileId: null })}>
            <span><strong>{t("Tanpa profil")}</strong></span>
            {config.profileId === null && <Check size={13} aria-label="✓" />}
          </button>
          {list.map((profile) => (
            <button key={profile.id} type="button" className="picker-option" disabled={busy} onClick={() => choose({ profileId: profile.id })}>
              <span>
                <small>{profile.jobTitle}</small>
                <strong>{profile.name}</strong>
              </span>
              {profile.id === config.profileId && <Check size={13} aria-label="✓" />}
            </button>
          ))}
          <button type="button" className="picker-option" onClick={() => { setOpen(null); run(() => showSettings("profile")); }}>
            <span>{t("Kelola / tambah profil")}</span>
          </button>
        </Dropdown>
      )}
      {open === "script" && (
        <Dropdown anchor="script" label={t("Pilih naskah")} onClose={close}>
          <ScriptPicker onDone={() => setOpen(null)} />
        </Dropdown>
      )}
      {open === "language" && (
        <Dropdown anchor="language" label={languageWord} onClose={close}>
          <LanguageChoices />
        </Dropdown>
      )}
      {open === "model" && (
        <Dropdown anchor="model" label="Model" onClose={close}>
          <EngineBar />
          <VocabularyEditor />
        </Dropdown>
      )}
      {open === "references" && (
        <Dropdown anchor="references" label={referencesWord} onClose={close}>
          <SessionReferences />
          <button type="button" className="picker-option" onClick={() => { setOpen(null); run(() => showSettings("profile")); }}>
            <span>{t("Kelola referensi di Profil")}</span>
          </button>
        </Dropdown>
      )}
    </div>
  );
}
