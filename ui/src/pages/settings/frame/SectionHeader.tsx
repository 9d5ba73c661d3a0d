// The heading block at the top of a settings section.
import { useTranslator } from "../../../foundation/dictionary/translator";
import { Notice } from "../../../foundation/controls/notice/Notice";

export function SectionHeader({ eyebrow, title, text }: { eyebrow?: string; title: string; text?: string }) {
  const t = useTranslator();
  return (
    <header className="section-header">
      {eyebrow && <p className="section-eyebrow">{t(eyebrow)}</p>}
      <h2>{t(title)}</h2>
      {text && <p className="section-text">{t(text)}</p>}
    </header>
  );
}

/** A failure or success of a section, in the page's notice stack, so it never moves the section's controls. */
export function SectionNotice({ error, success }: { error?: string; success?: string }) {
  return (
    <>
      {error ? <Notice className="notice notice-error" role="alert">{error}</Notice> : null}
      {success ? <Notice className="notice notice-success" role="status">{success}</Notice> : null}
    </>
  );
}
