// The session's workflow, answer behaviour, languages, coding language and
// vocabulary; every change is saved at once as the new default. The advanced
// form holds only the answer behaviour, for surfaces that place the rest
// elsewhere.
import { useState } from "react";
import type { AssistantConfig } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { Select } from "../../foundation/controls/select/Select";
import { AnswerBehaviour } from "../session-options/AnswerBehaviour";
import { LanguagePicker } from "../session-options/LanguagePicker";
import { answerLanguageLabel } from "../session-options/modes";
import { SessionReferences } from "../references/SessionReferences";
import { TranslationPicker } from "../session-options/TranslationPicker";
import { VocabularyEditor } from "../session-options/VocabularyEditor";
import { WorkflowPicker } from "../session-options/WorkflowPicker";
import "./session-panels.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export const codingLanguages = ["Python", "JavaScript", "TypeScript", "Rust", "Java", "C++", "C#", "Go", "SQL"] as const;

const languageShortcuts: ReadonlyArray<{ label: string; patch: Partial<AssistantConfig> }> = [
  { label: "Inggris → Indonesia", patch: { sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: true } },
  { label: "Interview Indonesia", patch: { sourceLanguage: "Indonesian", answerLanguage: "Indonesian", translations: false } },
];

export function AssistantControls({ withModes = true, compact = false, advancedOnly = false }: {
  withModes?: boolean; compact?: boolean; advancedOnly?: boolean;
}) {
  const t = useTranslator();
  const config = useStore(assistantConfig, (s) => s.config);
  const busy = useStore(liveSession, sessionBusy);
  const [error, setError] = useState("");
  const save = (patch: Partial<AssistantConfig>) => {
    setError("");
    saveAssistantConfig(patch).catch((e: unknown) => setError(scrubbedErrorText(e)));
  };
  const { mode } = config;
  const coding = mode === "interview" || mode === "technical";

  return (
    <div className={`assistant-controls${compact ? " is-compact" : ""}`}>
      <FormMessage>{error}</FormMessage>
      {withModes && (
        <>
          <WorkflowPicker mode={mode} disabled={busy} onChange={(next) => save({ mode: next })} />
          {busy && <p className="answer-hint">{t("Hentikan sesi untuk berganti fitur.")}</p>}
        </>
      )}
      {mode !== "teleprompter" && <AnswerBehaviour />}
      {mode !== "teleprompter" && !advancedOnly && (
        <>
          <label className="quick-row">
            <span>{t("Bahasa sumber")}</span>
            <LanguagePicker label={t("Bahasa sumber")} value={config.sourceLanguage} onChange={(v) => save({ sourceLanguage: v })} />
          </label>
          <label className="quick-row">
            <span>{t(answerLanguageLabel(mode))}</span>
            <LanguagePicker label={t(answerLanguageLabel(mode))} value={config.answerLanguage} onChange={(v) => save({ answerLanguage: v })} />
          </label>
          {mode !== "translate" && (
            <label className="quick-row">
              <span>{t("Terjemahan")}</span>
              <TranslationPicker config={config} onChange={save} />
            </label>
          )}
          <div className="quick-row">
            <span className="quick-presets">
              {languageShortcuts.map((s) => (
                <button key={s.label} type="button" className="chip" onClick={() => save(s.patch)}>{t(s.label)}</button>
              ))}
            </span>
          </div>
          {coding && (
            <label className="quick-row">
              <span>{t("Bahasa coding")}</span>
              <Select aria-label={t("Bahasa coding")} value={config.codingLanguage} onChange={(e) => save({ codingLanguage: e.target.value })}>
                {codingLanguages.map((l) => <option key={l} value={l}>{l}</option>)}
              </Select>
            </label>
          )}
          <VocabularyEditor />
          {mode !== "translate" && (
            <details className="session-references-box">
              <summary>{t("Referensi sesi")}</summary>
              <SessionReferences />
            </details>
          )}
          <p className="answer-hint">{t("Perubahan tersimpan sebagai default dan berlaku pada jawaban berikutnya.")}</p>
        </>
      )}
    </div>
  );
}
