// The profile tab: which profile is edited (stored ones and unsaved drafts), its
// status and activation, and the editor for it.
import { Info } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { loadProfiles, newProfile, profiles } from "../../../foundation/stores/profiles";
import { keepProfileDraft, profileDrafts } from "../../../foundation/stores/profile-drafts";
import { preparationIntent } from "../../../foundation/stores/preparation-intent";
import { ReferenceLibrary } from "../../../features/references/ReferenceLibrary";
import { guideFocus } from "../../../foundation/stores/guide-focus";
import { pick, useLocale } from "../../../foundation/i18n/use-locale";
import { SectionHeader } from "../frame/SectionHeader";
import { ProfileEditor } from "./ProfileEditor";
import "./profile.css";
import { Notice } from "../../../foundation/controls/notice/Notice";

export function ProfileScreen() {
  const t = useTranslator();
  const { locale } = useLocale();
  const stored = useStore(profiles, (s) => s.profiles);
  const { drafts, editingId } = useStore(profileDrafts, (s) => s);
  const activeId = useStore(assistantConfig, (s) => s.config.profileId ?? null);
  const [error, setError] = useState("");
  const [view, setView] = useState<"facts" | "references">("facts");
  const guidedReferences = useStore(guideFocus, (s) => s.view === "references");

  useEffect(() => {
    loadProfiles().catch((failure) => setError(scrubbedErrorText(failure)));
  }, []);

  const editedId = editingId ?? activeId;
  const storedProfile = stored.find((p) => p.id === editedId);
  const edited = editedId ? (drafts[editedId] ?? storedProfile ?? null) : null;
  const unsavedDrafts = Object.values(drafts).filter((d) => !stored.some((p) => p.id === d.id));
  const hasDraft = edited !== null && drafts[edited.id] !== undefined;
  const isStored = storedProfile !== undefined;
  const references = (view === "references" || guidedReferences) && isStored;

  const choose = (id: string) => {
    profileDrafts.setState({ editingId: id === "" ? null : id });
    setError("");
  };
  const status = hasDraft ? "Draft belum disimpan" : edited?.id === activeId ? "Profil aktif" : "Sedang diedit";
  // Activate on save only when a preparation aimed here waits and no stored profile is active.
  const activateOnSave =
    preparationIntent.getState().intent?.target === "profile" && !stored.some((p) => p.id === activeId);

  return (
    <section className="profile-screen">
      <SectionHeader title="Profil" />
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      <div className="profile-picker" data-guide="profiles">
        <label>{t("Pilih profil untuk diedit")}
          <select value={edited?.id ?? ""} onChange={(e) => choose(e.target.value)}>
            <option value="">{t("Pilih profil")}</option>
            {stored.map((p) => (
              <option key={p.id} value={p.id}>{`${p.name} | ${p.jobTitle}${drafts[p.id] ? " | draft" : ""}`}</option>
            ))}
            {unsavedDrafts.map((d) => (
              <option key={d.id} value={d.id}>{`${d.name || t("Profil baru")} | ${d.jobTitle || "draft"}`}</option>
            ))}
          </select>
        </label>
        <button type="button" onClick={() => keepProfileDraft(newProfile())}>{t("Tambah profil")}</button>
      </div>
      {edited === null ? (
        <p className="profile-empty">{t("Pilih profil atau tambahkan profil baru.")}</p>
      ) : (
        <>
          <div className="profile-status">
            <span>{t(status)}</span>
            <span className="profile-info" role="img" aria-label={t("Info draft profil")}
              title={t("Draft hanya di RAM jendela ini selama aplikasi terbuka. Simpan untuk menyimpan permanen. Mengedit tidak mengganti profil aktif; Gunakan profil akan mengakhiri sesi sebelumnya.")}><Info size={14} aria-hidden /></span>
            {edited.id === activeId ? (
              <span className="status-pill">{t("Digunakan")}</span>
            ) : (
              <button type="button" disabled={!isStored || hasDraft} title={t("Gunakan fakta yang sudah disimpan; sesi aktif akan diakhiri")}
                onClick={() => saveAssistantConfig({ profileId: edited.id }).catch((failure) => setError(scrubbedErrorText(failure)))}>
                {t("Gunakan profil")}
              </button>
            )}
          </div>
          <div className="range-toggle profile-views" role="group">
            <button type="button" aria-pressed={!references} onClick={() => setView("facts")}>{t("Fakta pribadi")}</button>
            {/* "Referensi" alone is a document kind ("Reference") in the dictionary. */}
            <button type="button" aria-pressed={references} disabled={!isStored}
              title={isStored ? undefined : t("Simpan profil sebelum menambahkan referensi")} onClick={() => setView("references")}>
              {pick(locale, "Referensi", "References")}
            </button>
          </div>
          {references ? (
            <ReferenceLibrary profileId={edited.id} />
          ) : (
            <ProfileEditor key={edited.id} profile={edited} activateOnSave={activateOnSave}
              onSaved={() => loadProfiles().catch(() => {})} />
          )}
        </>
      )}
    </section>
  );
}
