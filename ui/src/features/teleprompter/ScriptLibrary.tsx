// The settings window's script library: the active profile's scripts, the
// profile's draft (kept in the store, so it outlives the tab), the writing aids,
// the script the overlay shows and how the overlay plays it. Opened from a plan,
// it writes that plan's introduction and hands it back.
import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { showOverlay } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useBusyAction } from "../../foundation/use-busy-action";
import { countText } from "../../foundation/i18n/plural";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { setActiveSettingsTab, setTeleprompterConfig, uiPreferences } from "../../foundation/stores/ui-preferences";
import { useStore } from "../../foundation/store/use-store";
import { attachIntroductionScript, interviews } from "../../foundation/stores/interviews";
import { duplicateScript, introductionPrompt, legacyScript, withOutline, wordCount } from "./script-aids";
import {
  editScript, loadScripts, newScript, removeScript, saveScript, scriptContext, scriptStore, selectScript,
  type ScriptDraft, type TeleprompterScript,
} from "./script-store";
import "./teleprompter.css";
import { Notice } from "../../foundation/controls/notice/Notice";

/** The plan waiting for an introduction of this profile, if any. */
function useIntroductionPlan(profileId: string) {
  return useStore(interviews, (s) => {
    const id = s.introductionTargetPlanId;
    const plan = id ? (s.planDrafts[id]?.value ?? s.plans.find((p) => p.id === id)) : undefined;
    return plan && plan.profileId === profileId && profileId !== "" ? plan : undefined;
  });
}

function PlaybackSettings() {
  const t = useTranslator();
  const config = useStore(uiPreferences, (s) => s.teleprompterConfig);
  return (
    <fieldset className="script-playback">
      <legend>{t("Pemutaran")}</legend>
      <label>{t("Kecepatan")}
        <select aria-label={t("Kecepatan teleprompter")} value={config.scrollSpeed}
          onChange={(e) => setTeleprompterConfig({ scrollSpeed: Number(e.target.value) })}>
          {[1, 2, 3, 4, 5].map((speed) => <option key={speed} value={speed}>{`${speed}×`}</option>)}
        </select>
      </label>
      <label>{t("Ukuran teks")}
        <input type="number" min={16} max={36} value={config.fontSize}
          onChange={(e) => setTeleprompterConfig({ fontSize: Number(e.target.value) })} />
      </label>
      <div className="script-display" role="group" aria-label={t("Tampilan")}>
        <span>{t("Tampilan")}</span>
        <button type="button" aria-pressed={config.mode === "teleprompter"} onClick={() => setTeleprompterConfig({ mode: "teleprompter" })}>
          {t("Gulir otomatis")}
        </button>
        <button type="button" aria-pressed={config.mode === "notes"} onClick={() => setTeleprompterConfig({ mode: "notes", isAutoScroll: false })}>
          {t("Catatan statis")}
        </button>
      </div>
    </fieldset>
  );
}

export function ScriptLibrary() {
  const t = useTranslator();
  const { locale } = useLocale();
  const profileId = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  const profile = useStore(profiles, (s) => s.profiles.find((p) => p.id === profileId));
  const { scripts, loading, error: storeError, legacyText } = useStore(scriptStore, (s) => s);
  const draft = useStore(scriptStore, (s) => s.drafts[profileId]);
  const plan = useIntroductionPlan(profileId);
  const { busy, error, notice: message, setError, setNotice: setMessage, run } = useBusyAction();
  const [confirming, setConfirming] = useState<string | null>(null);
  const desktop = insideDesktop();

  useEffect(() => {
    loadProfiles().catch((failure: unknown) => setError(scrubbedErrorText(failure)));
  }, []);
  useEffect(() => {
    void loadScripts(profileId);
  }, [profileId]);

  const open = (next: ScriptDraft | null) => {
    setConfirming(null);
    setMessage("");
    if (next) editScript(profileId, next);
  };
  const change = (patch: Partial<TeleprompterScript>) => {
    if (!draft) return;
    editScript(profileId, { ...draft, script: { ...draft.script, ...patch }, dirty: true });
  };
  const fresh = () => newScript(profileId, profile?.jobTitle ?? "");
  const hasSelected = scripts.some((s) => s.selected);
  const backToPlan = () => {
    interviews.setState({ introductionTargetPlanId: null });
    setActiveSettingsTab("interviews");
  };

  const header = (
    <header className="script-header">
      <div>
        <h2>{t("Naskah teleprompter")}</h2>
        <p>{t("Simpan beberapa naskah untuk setiap profil dan lowongan.")}</p>
      </div>
      <button type="button" disabled={busy || !hasSelected} onClick={() => void run(async () => {
        await saveAssistantConfig({ mode: "teleprompter" });
        await showOverlay();
      })}>{t("Buka overlay")}</button>
    </header>
  );
  const notices = (
    <>
      {(error || storeError) && <Notice className="notice notice-error" role="alert">{error || storeError}</Notice>}
      {message && <Notice className="notice notice-success" role="status">{message}</Notice>}
    </>
  );

  return (
    <section className="script-library" data-guide="script-library" aria-label={t("Naskah teleprompter")}>
      {header}
      {plan && (
        <div className="script-introduction" role="note">
          <span>{t("Perkenalan untuk")} <strong>{plan.title || t("rencana interview")}</strong></span>
          <button type="button" onClick={backToPlan}>{t("Kembali ke rencana")}</button>
        </div>
      )}
      <div className="script-profile">
        <span>{pick(locale, "Profil", "Profile")}: {profile ? `${profile.name} | ${profile.jobTitle}` : t("Pilih profil dahulu")}</span>
        <button type="button" onClick={() => setActiveSettingsTab("profile")}>{t("Kelola profil")}</button>
      </div>
      {notices}
      {profileId === "" ? (
        <p className="script-empty">{t("Pilih profil tersimpan untuk membuat atau membuka naskah.")}</p>
      ) : (
        <>
          {legacyText !== "" && (
            <div className="script-legacy">
              <span>{t("Naskah versi lama belum punya profil.")}</span>
              <button type="button" disabled={busy || draft?.dirty === true}
                onClick={() => open({ script: legacyScript(profileId, profile?.jobTitle ?? "", legacyText), dirty: true, saved: false })}>
                {t("Masukkan ke profil ini")}
              </button>
            </div>
          )}
          {confirming && (
            <div className="script-confirm" role="alertdialog" aria-label={t("Hapus naskah ini dari profil?")}>
              <span>{t("Hapus naskah ini dari profil?")}</span>
              <button type="button" className="danger" disabled={busy} onClick={() => {
                const doomed = scripts.find((s) => s.id === confirming) ?? (draft?.script.id === confirming ? draft.script : undefined);
                setConfirming(null);
                if (doomed) void run(async () => {
                  await removeScript(doomed);
                  setMessage(t("Naskah dihapus."));
                });
              }}>{t("Hapus")}</button>
              <button type="button" onClick={() => setConfirming(null)}>{t("Batal")}</button>
            </div>
          )}
          <div className="script-body">
            <ScriptList scripts={scripts} loading={loading} draft={draft} locked={busy || draft?.dirty === true}
              onNew={() => open({ script: fresh(), dirty: false, saved: false })}
              onOpen={(script) => open({ script, dirty: false, saved: true })} />
            {draft ? (
              <ScriptEditor draft={draft} busy={busy} desktop={desktop} introduction={plan !== undefined}
                stored={scripts.find((s) => s.id === draft.script.id)}
                onChange={change}
                onOutline={() => change(withOutline(draft.script, profile, locale))}
                onPrompt={() => void run(async () => {
                  await navigator.clipboard.writeText(introductionPrompt(draft.script, profile, locale));
                  setMessage(t("Prompt perkenalan tersalin."));
                })}
                onSave={() => void run(async () => {
                  await saveScript(draft.script);
                  if (plan) {
                    attachIntroductionScript(profileId, draft.script.id);
                    setActiveSettingsTab("interviews");
                  } else setMessage(t("Naskah tersimpan pada profil ini."));
                })}
                onUse={() => void run(async () => {
                  const stored = scripts.find((s) => s.id === draft.script.id) ?? draft.script;
                  await selectScript(stored);
                  await saveAssistantConfig({ mode: "teleprompter" });
                  setMessage(t("Naskah dipakai di overlay."));
                })}
                onDiscard={() => {
                  const stored = scripts.find((s) => s.id === draft.script.id);
                  open(stored ? { script: stored, dirty: false, saved: true } : { script: fresh(), dirty: false, saved: false });
                }}
                onDuplicate={() => open({ script: duplicateScript(draft.script), dirty: true, saved: false })}
                onDelete={() => setConfirming(draft.script.id)} />
            ) : (
              <div className="script-editor script-none">
                <h3>{t("Editor naskah")}</h3>
                <p>{t("Pilih naskah atau buat naskah baru.")}</p>
                <button type="button" disabled={busy} onClick={() => open({ script: fresh(), dirty: false, saved: false })}>
                  {t("Buat naskah")}
                </button>
              </div>
            )}
          </div>
          <PlaybackSettings />
        </>
      )}
    </section>
  );
}

function ScriptList({ scripts, loading, draft, locked, onNew, onOpen }: {
  scripts: TeleprompterScript[];
  loading: boolean;
  draft: ScriptDraft | undefined;
  locked: boolean;
  onNew: () => void;
  onOpen: (script: TeleprompterScript) => void;
}) {
  const t = useTranslator();
  const { locale } = useLocale();
  return (
    <aside className="script-list" aria-label={t("Naskah tersimpan")}>
      <header>
        <h3>{t("Naskah tersimpan")}</h3>
        <span>{countText(locale, scripts.length, { id: "naskah", one: "script", other: "scripts" })}</span>
        <button type="button" disabled={locked} onClick={onNew}>{t("Baru")}</button>
      </header>
      {loading && <p>{t("Memuat naskah…")}</p>}
      {!loading && scripts.length === 0 && <p>{t("Belum ada naskah. Buat satu untuk lowongan ini.")}</p>}
      <ul>
        {scripts.map((script) => (
          <li key={script.id}>
            <button type="button" aria-pressed={script.id === draft?.script.id} disabled={locked} onClick={() => onOpen(script)}>
              <span className="script-title">{script.title}</span>
              <span className="script-context">{scriptContext(script) || t("Tanpa konteks lowongan")}</span>
              {script.selected && <span className="script-mark">{t("Dipakai di overlay")}</span>}
            </button>
          </li>
        ))}
      </ul>
    </aside>
  );
}

function ScriptEditor(props: {
  draft: ScriptDraft;
  stored: TeleprompterScript | undefined;
  busy: boolean;
  desktop: boolean;
  introduction: boolean;
  onChange: (patch: Partial<TeleprompterScript>) => void;
  onOutline: () => void;
  onPrompt: () => void;
  onSave: () => void;
  onUse: () => void;
  onDiscard: () => void;
  onDuplicate: () => void;
  onDelete: () => void;
}) {
  const t = useTranslator();
  const { draft, stored, busy, desktop, onChange } = props;
  const { script, dirty, saved } = draft;
  const canSave = desktop && !busy && script.title.trim() !== "" && script.content.trim() !== "" && (dirty || !saved);
  const savedClean = saved && !dirty;
  return (
    <fieldset className="script-editor" disabled={busy} aria-label={t("Editor naskah")}>
      <div className="script-editor-head">
        <h3>{t(saved ? "Edit naskah" : "Naskah baru")}</h3>
        <span className="script-state">{t(dirty ? "Belum disimpan" : saved ? "Tersimpan" : "Draft")}</span>
      </div>
      <label>{t("Judul naskah")}
        <input maxLength={200} value={script.title} placeholder={t("Perkenalan | Data Engineer | Perusahaan A")}
          onChange={(e) => onChange({ title: e.target.value })} />
      </label>
      <div className="script-row">
        <label>{t("Posisi dilamar")}
          <input maxLength={300} value={script.position}
            onChange={(e) => onChange({ position: e.target.value })} />
        </label>
        <label>{t("Perusahaan")}
          <input maxLength={300} value={script.company} placeholder={t("Opsional")} onChange={(e) => onChange({ company: e.target.value })} />
        </label>
      </div>
      <details>
        <summary>{t("Konteks lowongan")}</summary>
        <textarea rows={4} maxLength={20_000} value={script.vacancy} aria-label={t("Konteks lowongan")}
          placeholder={t("Kebutuhan posisi dan informasi lowongan khusus untuk naskah ini.")}
          onChange={(e) => onChange({ vacancy: e.target.value })} />
      </details>
      <label>
        <span className="script-content-head">{t("Naskah")} <span className="script-words">{wordCount(script.content)} {t("kata")}</span></span>
        <textarea className="script-content" rows={12} maxLength={100_000} value={script.content}
          placeholder={t("Tulis atau tempel perkenalan yang sesuai pengalaman dan lowongan ini.")}
          onChange={(e) => onChange({ content: e.target.value })} />
      </label>
      <details className="script-aids">
        <summary>{t("Bantuan menulis")}</summary>
        <button type="button" disabled={script.content.trim() !== ""} title={t("Kerangka dengan placeholder; lengkapi fakta sendiri")} onClick={props.onOutline}>
          {t("Kerangka perkenalan")}
        </button>
        <button type="button" title={t("Salin prompt berisi fakta profil dan konteks lowongan untuk digunakan di AI pilihan Anda")} onClick={props.onPrompt}>
          {t("Prompt perkenalan")}
        </button>
      </details>
      <div className="script-actions">
        <button type="button" className="primary" disabled={!canSave} onClick={props.onSave}>
          {t(props.introduction ? "Simpan & kembali" : "Simpan")}
        </button>
        <button type="button" disabled={!desktop || !savedClean} onClick={props.onUse}>
          {t(stored?.selected ? "Dipakai di overlay" : "Gunakan di overlay")}
        </button>
        {dirty && <button type="button" onClick={props.onDiscard}>{t("Batalkan perubahan")}</button>}
        {savedClean && (
          <button type="button" title={t("Buat versi untuk lowongan lain pada profil yang sama")} onClick={props.onDuplicate}>{t("Duplikat")}</button>
        )}
        {saved && (
          <button type="button" className="icon-button" aria-label={t("Hapus naskah")} title={t("Hapus naskah")} onClick={props.onDelete}>
            <Trash2 size={15} aria-hidden="true" />
          </button>
        )}
      </div>
    </fieldset>
  );
}
