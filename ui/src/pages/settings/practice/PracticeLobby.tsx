// The practice tab: what the practice room offers, and the way into it.
import { GraduationCap } from "lucide-react";
import { useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { showPractice } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { SectionNotice } from "../frame/SectionHeader";

export function PracticeLobby() {
  const t = useTranslator();
  const desktop = insideDesktop();
  const [error, setError] = useState("");

  function open(): void {
    setError("");
    if (!desktop) {
      window.open("/practice.html", "parlune-practice");
      return;
    }
    showPractice(null).catch((e: unknown) => setError(scrubbedErrorText(e)));
  }

  return (
    <section className="settings-section practice-lobby">
      <p className="section-eyebrow">
        {t("Ruang latihan")} <span className="nav-badge">{desktop ? "Beta" : t("Segera")}</span>
      </p>
      <h2>{t("Latih jawaban Anda")}</h2>
      <p className="section-text">{t("Jawab pertanyaan pewawancara AI. Tinjau jawaban Anda setelah sesi.")}</p>
      <SectionNotice error={error} />
      <button type="button" className="button button-primary" onClick={open}>
        <GraduationCap size={15} aria-hidden="true" />
        {desktop ? t("Buka ruang latihan") : t("Lihat pratinjau")}
      </button>
      <figure className="panel call-preview" aria-label={t("Pratinjau ruang")}>
        <div className="call-tile" role="img" aria-label={t("Pewawancara")}>
          <span className="call-portrait" aria-hidden="true" />
          <span>{t("Pewawancara")}</span>
        </div>
        <div className="call-tile call-self">
          <span>{t("Anda")}</span>
        </div>
      </figure>
    </section>
  );
}
