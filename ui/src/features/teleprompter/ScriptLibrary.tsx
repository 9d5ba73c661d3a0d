// The settings window's teleprompter section: the active profile's scripts,
// one editor draft, and the script the overlay shows.
import { useEffect, useState } from "react";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { profiles } from "../../foundation/stores/profiles";
import { useStore } from "../../foundation/store/use-store";
import { useBusyAction } from "../../foundation/use-busy-action";
import { loadScripts, newScript, scriptContext, removeScript, saveScript, scriptStore, selectScript, type TeleprompterScript } from "./script-store";
import "./teleprompter.css";

const wordCount = (text: string) => (text.trim() === "" ? 0 : text.trim().split(/\s+/u).length);

export function ScriptLibrary() {
  const { locale } = useLocale();
  const t = (id: string, en: string) => pick(locale, id, en);
  const profileId = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  const profile = useStore(profiles, (s) => s.profiles.find((p) => p.id === profileId));
  const { scripts, loading, error } = useStore(scriptStore, (s) => s);
  const [draft, setDraft] = useState<TeleprompterScript | null>(null);
  const [dirty, setDirty] = useState(false);
  const action = useBusyAction();
  const { busy, run: act } = action;
  // One line for the last action's outcome, a failure or its success.
  const message = action.error || action.notice;

  useEffect(() => {
    void loadScripts(profileId);
    setDraft(null);
  }, [profileId]);

  if (profileId === "") {
    return <p className="script-empty">{t("Pilih profil tersimpan untuk membuat atau membuka naskah.", "Choose a saved profile to create or open a script.")}</p>;
  }
  const editing = draft ?? newScript(profileId, profile?.jobTitle ?? "");
  const stored = scripts.find((s) => s.id === editing.id);
  const change = (patch: Partial<TeleprompterScript>) => {
    setDraft({ ...editing, ...patch });
    setDirty(true);
  };

  return (
    <section className="script-library" data-guide="script-library" aria-label={t("Naskah teleprompter", "Teleprompter scripts")}>
      <aside className="script-list">
        <header>
          <strong>{scripts.length} {t("naskah", "scripts")}</strong>
          <button type="button" disabled={dirty || busy} onClick={() => { setDraft(null); setDirty(false); }}>{t("Baru", "New")}</button>
        </header>
        {loading && <p>{t("Memuat naskah…", "Loading scripts…")}</p>}
        {!loading && scripts.length === 0 && <p>{t("Belum ada naskah. Buat satu untuk lowongan ini.", "No scripts yet. Create one for this vacancy.")}</p>}
        {error !== "" && <p role="alert">{error}</p>}
        <ul>
          {scripts.map((script) => (
            <li key={script.id}>
              <button type="button" className={script.id === editing.id ? "is-current" : ""} disabled={dirty || busy}
                onClick={() => { setDraft(script); setDirty(false); }}>
                <span className="script-title">{script.title}</span>
                <span className="script-context">
                  {scriptContext(script) || t("Tanpa konteks lowongan", "No vacancy context")}
                </span>
                {script.selected && <span className="script-mark">{t("Dipakai di overlay", "Used in the overlay")}</span>}
              </button>
            </li>
          ))}
        </ul>
      </aside>
      <div className="script-editor">
        <h2>{stored ? t("Edit naskah", "Edit script") : t("Naskah baru", "New script")}</h2>
        <span className="script-state">{dirty ? t("Belum disimpan", "Not saved") : stored ? t("Tersimpan", "Saved") : t("Draft", "Draft")}</span>
        <label>{t("Judul naskah", "Script title")}
          <input maxLength={200} value={editing.title} onChange={(e) => change({ title: e.target.value })} />
        </label>
        <div className="script-row">
          <label>{t("Posisi dilamar", "Position applied for")}
            <input maxLength={300} value={editing.position} onChange={(e) => change({ position: e.target.value })} />
          </label>
          <label>{t("Perusahaan", "Company")}
            <input maxLength={300} value={editing.company} onChange={(e) => change({ company: e.target.value })} />
          </label>
        </div>
        <details>
          <summary>{t("Konteks lowongan", "Vacancy context")}</summary>
          <textarea maxLength={20_000} value={editing.vacancy} onChange={(e) => change({ vacancy: e.target.value })} />
        </details>
        <label>{t("Naskah", "Script")} <span className="script-words">{wordCount(editing.content)} {t("kata", "words")}</span>
          <textarea className="script-content" maxLength={100_000} value={editing.content} onChange={(e) => change({ content: e.target.value })} />
        </label>
        <div className="script-actions">
          <button type="button" className="primary"
            disabled={busy || editing.title.trim() === "" || editing.content.trim() === "" || (!dirty && stored !== undefined)}
            onClick={() => void act(async () => { await saveScript(editing); setDirty(false); }, t("Naskah tersimpan pada profil ini.", "Script saved to this profile."))}>
            {t("Simpan", "Save")}
          </button>
          <button type="button" disabled={busy || dirty || !stored}
            onClick={() => stored && void act(() => selectScript(stored), t("Naskah dipakai di overlay.", "Script used in the overlay."))}>
            {stored?.selected ? t("Dipakai di overlay", "Used in the overlay") : t("Gunakan di overlay", "Use in the overlay")}
          </button>
          {dirty && <button type="button" onClick={() => { setDraft(stored ?? null); setDirty(false); }}>{t("Batalkan perubahan", "Discard changes")}</button>}
          {stored && !dirty && (
            <button type="button" disabled={busy}
              onClick={() => window.confirm(t("Hapus naskah ini dari profil?", "Delete this script from the profile?")) &&
                void act(async () => { await removeScript(stored); setDraft(null); }, t("Naskah dihapus.", "Script deleted."))}>
              {t("Hapus", "Delete")}
            </button>
          )}
        </div>
        {message !== "" && <p className="script-message" role="status">{message}</p>}
      </div>
    </section>
  );
}
