// When the AI answers, how long and in which speaking style; each change is
// saved at once and a failure shows in the answer area.
import type { AssistantConfig } from "../../foundation/client/records";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing, setGenerationError } from "../../foundation/stores/live-session";
import { answerLengths, answerModes, answerStyles } from "./answer-options";

export const answerTriggerHint =
  "Manual: transkripsi tetap berjalan; AI hanya menjawab saat Jawab, Rangkum, Terjemahkan, atau Akhiri & rangkum. Beralih ke manual membatalkan jawaban yang sedang berjalan.";
const styleHint = "Berlaku pada jawaban berikutnya; panjang jawaban diatur terpisah.";

function save(patch: Partial<AssistantConfig>): void {
  saveAssistantConfig(patch).catch((failure: unknown) => setGenerationError(scrubbedErrorText(failure)));
}

/** The answer style alone, for screens that keep it apart from the other options. */
export function AnswerStyleControl({ config, disabled, onChange }: {
  config: AssistantConfig; disabled: boolean; onChange: (style: AssistantConfig["answerStyle"]) => void;
}) {
  const t = useTranslator();
  return (
    <label className="quick-row" title={t(styleHint)}>
      <span>{t("Gaya tutur")}</span>
      <Select aria-label={t("Gaya tutur jawaban")} value={config.answerStyle} disabled={disabled}
        onChange={(e) => onChange(e.target.value as AssistantConfig["answerStyle"])}>
        {answerStyles.map((s) => <option key={s.value} value={s.value}>{t(s.label)}</option>)}
      </Select>
    </label>
  );
}

export function AnswerBehaviour() {
  const t = useTranslator();
  const { locale } = useLocale();
  const config = useStore(assistantConfig, (s) => s.config);
  const finalizing = useStore(liveSession, sessionFinalizing);
  const { mode } = config;
  return (
    <div className="answer-behaviour">
      <label className="quick-row" title={t(answerTriggerHint)}>
        <span>{t(mode === "meeting" ? "Rangkuman AI" : "Jawaban AI")}</span>
        <Select aria-label={t("Pemicu AI")} value={config.answerMode} disabled={finalizing}
          onChange={(e) => save({ answerMode: e.target.value as AssistantConfig["answerMode"] })}>
          {answerModes.map((m) => <option key={m.value} value={m.value}>{t(m.label)}</option>)}
        </Select>
      </label>
      {mode !== "translate" && (
        <label className="quick-row">
          <span>{t("Panjang jawaban")}</span>
          <Select aria-label={t("Panjang jawaban")} value={config.answerLength} disabled={finalizing}
            onChange={(e) => save({ answerLength: e.target.value as AssistantConfig["answerLength"] })}>
            {answerLengths.map((l) => <option key={l.value} value={l.value}>{pick(locale, l.id, l.en)}</option>)}
          </Select>
        </label>
      )}
      {(mode === "interview" || mode === "technical") && (
        <AnswerStyleControl config={config} disabled={finalizing} onChange={(answerStyle) => save({ answerStyle })} />
      )}
    </div>
  );
}
