// A searchable language list: the display name shown, the stored value always the English name.
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { languageDisplayName, languages, searchableName } from "./languages";

export function LanguagePicker({ value, label, onChange, disabled = false, allowOff = false }: {
  value: string; label: string; onChange: (value: string) => void; disabled?: boolean; allowOff?: boolean;
}) {
  const t = useTranslator();
  const { locale } = useLocale();
  const searchTexts = {
    label: `${pick(locale, "Cari", "Search")} ${label.toLocaleLowerCase(locale)}`,
    placeholder: pick(locale, "Cari bahasa…", "Search languages…"),
    empty: pick(locale, "Bahasa tidak ditemukan.", "No languages found."),
  };
  return (
    <Select aria-label={label} value={value} disabled={disabled} searchTexts={searchTexts} onChange={(e) => onChange(e.target.value)}>
      {allowOff && <option value="off" data-search={pick(locale, "nonaktif", "off")}>{t("Nonaktif")}</option>}
      {languages.map((name) => {
        const shown = languageDisplayName(name, locale);
        // A search finds the English or the Indonesian name; the stored name shows in small print.
        return <option key={name} value={name} data-search={searchableName(name)} data-detail={shown === name ? undefined : name}>{shown}</option>;
      })}
    </Select>
  );
}
