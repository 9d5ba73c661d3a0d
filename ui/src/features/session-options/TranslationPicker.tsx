// The translation language, or off.
import type { AssistantConfig } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { LanguagePicker } from "./LanguagePicker";

export function TranslationPicker({ config, onChange, disabled = false }: {
  config: AssistantConfig; onChange: (patch: Partial<AssistantConfig>) => void; disabled?: boolean;
}) {
  const t = useTranslator();
  return (
    <LanguagePicker label={t("Terjemahan")} allowOff disabled={disabled}
      value={config.translations ? config.translationLanguage : "off"}
      onChange={(value) => onChange(value === "off" ? { translations: false } : { translations: true, translationLanguage: value })} />
  );
}
