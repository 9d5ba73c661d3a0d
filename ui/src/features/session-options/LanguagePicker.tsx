// A searchable language list; the stored value is always the English name.
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useLocale } from "../../foundation/i18n/use-locale";
import { languageDisplayName, languages } from "./languages";

export function LanguagePicker({ value, label, onChange, disabled = false, allowOff = false }: {
  value: string; label: string; onChange: (value: string) => void; disabled?: boolean; allowOff?: boolean;
}) {
  const t = useTranslator();
  const { locale } = useLocale();
  return (
    <Select aria-label={label} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
      {allowOff && <option value="off">{t("Nonaktif")}</option>}
      {languages.map((name) => {
        const shown = languageDisplayName(name, locale);
        // The stored name in the option's text lets a search find either name.
        return <option key={name} value={name}>{shown === name ? name : `${shown} · ${name}`}</option>;
      })}
    </Select>
  );
}
