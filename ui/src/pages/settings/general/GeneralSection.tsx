// The interface language, the way back into the first-run wizard and the version.
import { useState } from "react";
import { version } from "../../../../package.json";
import type { Locale } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { alignLanguages, languageCustomised } from "../../../foundation/i18n/language-alignment";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { Select } from "../../../foundation/controls/select/Select";
import { assistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { SectionHeader, SectionNotice } from "../frame/SectionHeader";
import { UpdateButton } from "../../../features/updates/UpdateButton";

export const appVersion = version;

/** Session languages follow the interface until chosen by hand or set by a plan; then the locale switches. */
export async function changeLocale(tag: Locale, setLocale: (tag: Locale) => void): Promise<void> {
  const config = assistantConfig.getState().config;
  const aligned = alignLanguages(config, tag, languageCustomised());
  if (aligned !== config) {
    const { sourceLanguage, answerLanguage, translations } = aligned;
    await saveAssistantConfig({ sourceLanguage, answerLanguage, translations }, true);
  }
  setLocale(tag);
}

export function GeneralSection() {
  const t = useTranslator();
  const { locale, setLocale } = useLocale();
  const [error, setError] = useState("");

  function choose(tag: Locale): void {
    setError("");
    changeLocale(tag, setLocale).catch((e: unknown) => setError(scrubbedErrorText(e)));
  }

  return (
    <section className="settings-section">
      <SectionHeader title="Umum" text="Bahasa dan preferensi aplikasi." />
      <SectionNotice error={error} />
      <div className="panel">
        <div className="setting-row">
          <div className="setting-title">{t("Bahasa aplikasi")}</div>
          <Select aria-label={t("Bahasa aplikasi")} value={locale} onChange={(e) => choose(e.target.value as Locale)}>
            <option value="id-ID">Bahasa Indonesia</option>
            <option value="en-US">English</option>
          </Select>
        </div>
        <div className="setting-row">
          <div className="setting-title">{t("Mode akses & persiapan")}</div>
          <button type="button" className="button button-secondary" onClick={() => setActiveSettingsTab("wizard")}>{t("Buka")}</button>
        </div>
        <div className="setting-row">
          <div className="setting-title">Parlune <span className="setting-hint">v{appVersion}</span></div>
          <UpdateButton />
        </div>
      </div>
    </section>
  );
}
