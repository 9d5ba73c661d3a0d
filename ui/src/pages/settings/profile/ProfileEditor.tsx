// The profile editor: three steps over one draft, the document import zone, the
// AI import panel, the context budget, and the save. The wizard embeds it.
import { Info } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { profileImportCv, profileList, profileQuestions, profileSave, profileTokenBudget } from "../../../foundation/client/commands";
import type { Profile } from "../../../foundation/client/records";
import { currentWindow } from "../../../foundation/client/window";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { assistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { newProfile } from "../../../foundation/stores/profiles";
import { keepProfileDraft, profileDrafts } from "../../../foundation/stores/profile-drafts";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { AiImportPanel } from "./AiImportPanel";
import { joinParagraphs } from "./ai-import";
import { budgetLine, budgetWatched, isBlankBudget, type TokenBudget } from "./budget";
import { importablePath, insideZone } from "./import-zone";
import type { SavePendingHandle } from "../../../foundation/components/save-pending";
import { Notice } from "../../../foundation/controls/notice/Notice";
import { FormMessage } from "../../../foundation/controls/notice/FormMessage";

const budgetDelayMs = 350;

export interface ProfileEditorProps {
  profile?: Profile | null;
  wizard?: boolean;
  /** Save also makes the profile the active one. */
  activateOnSave?: boolean;
  savePending?: SavePendingHandle;
  /** Awaited before the draft is dropped, so that the page lists the saved profile first. */
  onSaved?: (profile: Profile) => Promise<void> | void;
}

function openingDraft(profile: Profile | null | undefined, wizard: boolean): Profile {
  const { drafts, editingId } = profileDrafts.getState();
  if (profile) return drafts[profile.id] ?? profile;
  if (wizard) {
    const activeId = assistantConfig.getState().config.profileId;
    const found = (activeId && drafts[activeId]) || (editingId && drafts[editingId]);
    if (found) return found;
  }
  return newProfile();
}

export function ProfileEditor({ profile, wizard = false, activateOnSave = wizard, savePending, onSaved }: ProfileEditorProps) {
  const t = useTranslator();
  const { locale } = useLocale();
  const desktop = insideDesktop();
  const [draft, setDraft] = useState<Profile>(() => openingDraft(profile, wizard));
  const [dirty, setDirty] = useState(() => profileDrafts.getState().drafts[draft.id] !== undefined);
  const [edited, setEdited] = useState(false);
  const [step, setStep] = useState(1);
  const [budget, setBudget] = useState<TokenBudget | null>(null);
  const { busy, error, notice: success, setNotice: setSuccess, run } = useBusyAction();
  const [questions, setQuestions] = useState("");
  const [importOpen, setImportOpen] = useState(false);
  const stepButtons = useRef<(HTMLButtonElement | null)[]>([]);
  const state = useRef({ draft, dirty, busy, edited });
  state.current = { draft, dirty, busy, edited };

  // The wizard shows the stored active profile unless the user has begun editing.
  useEffect(() => {
    if (!wizard || !desktop) return;
    void profileList().then((list) => {
      const active = list.find((p) => p.id === assistantConfig.getState().config.profileId);
      if (active && !state.current.edited) setDraft(profileDrafts.getState().drafts[active.id] ?? active);
    }).catch(() => {});
  }, [wizard, desktop]);

  useEffect(() => {
    if (!budgetWatched(draft) || !desktop) return;
    const timer = setTimeout(() => {
      profileTokenBudget(draft).then((b) => setBudget(b)).catch(() => {});
    }, budgetDelayMs);
    return () => clearTimeout(timer);
  }, [draft, desktop]);

  const change = (patch: Partial<Profile>) => {
    const next = { ...state.current.draft, ...patch };
    setDraft(next);
    setDirty(true);
    setEdited(true);
    setSuccess("");
    keepProfileDraft(next);
  };

  const save = (): Promise<boolean> =>
    run(async () => {
      const current = state.current.draft;
      if (current.name.trim() === "" || current.jobTitle.trim() === "") {
        throw new Error(t("Isi nama dan posisi tujuan sebelum menyimpan profil. Anda tetap dapat melewati bagian ini."));
      }
      const stamped = { ...current, updatedAt: Date.now() };
      const checked = await profileTokenBudget(stamped);
      setBudget(checked);
      if (!checked.isValid) {
        throw new Error(t("Konteks terlalu panjang. Ringkas dokumen atau catatan sebelum menyimpan (maksimal 6.000 token total)."));
      }
      await profileSave(stamped);
      if (activateOnSave) await saveAssistantConfig({ profileId: stamped.id });
      await onSaved?.(stamped);
      profileDrafts.setState((s) => {
        const { [stamped.id]: _saved, ...drafts } = s.drafts;
        return { drafts };
      });
      setDraft(stamped);
      setDirty(false);
      setSuccess(t("Profil tersimpan."));
    });

  useEffect(() => {
    if (!savePending) return;
    savePending.current = async () => (state.current.busy ? false : state.current.dirty ? save() : true);
    return () => {
      savePending.current = null;
    };
  });

  const importDocument = async (sourcePath: string | null) => {
    await run(async () => {
      const result = await profileImportCv(sourcePath);
      const current = state.current.draft;
      change({
        resumeContent: joinParagraphs(current.resumeContent, result.text),
        resumeDigest: joinParagraphs(current.resumeDigest, result.resumeDigest),
      });
      setSuccess(`${t("Dokumen ditambahkan")}: ${result.sourceName}. ${t("Periksa ringkasan sebelum menyimpan.")}`);
    });
  };

  const askQuestions = () =>
    run(async () => {
      const answer = await profileQuestions(state.current.draft, locale);
      setQuestions(typeof answer === "string" ? answer : "");
    });

  const goTo = (next: number) => {
    setStep(next);
    requestAnimationFrame(() => {
      const button = stepButtons.current[next - 1];
      button?.focus();
      button?.scrollIntoView?.({ block: "nearest" });
    });
  };

  const facts = draft.resumeDigest !== "" ? draft.resumeDigest : draft.resumeContent;
  const steps = ["Dokumen & fakta", "Lengkapi pengetahuan", "Tinjau & simpan"];
  const line = budgetLine(locale, isBlankBudget(draft) ? null : budget);

  return (
    <section className="profile-editor" aria-busy={busy} data-guide="profile-editor">
      <header className="profile-editor-head">
        <h3>{t("Pengetahuan untuk AI")}</h3>
        {dirty && step !== 3 && (
          <span className="profile-unsaved">
            {t("Ada perubahan yang belum disimpan.")}
            <button type="button" disabled={busy || !desktop} onClick={() => void save()}>{t("Simpan")}</button>
          </span>
        )}
      </header>
      <nav className="profile-steps" aria-label={t("Langkah profil")}>
        {steps.map((label, index) => (
          <button key={label} type="button" ref={(el) => { stepButtons.current[index] = el; }}
            aria-current={step === index + 1 ? "step" : undefined} onClick={() => setStep(index + 1)}>
            <span className="profile-step-number">{index + 1}</span> {t(label)}
          </button>
        ))}
      </nav>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {success && <Notice className="notice notice-success" role="status">{success}</Notice>}
      <fieldset disabled={busy} className="profile-fields">
        {step === 1 && (
          <>
            <label>{t("Nama Anda")}
              <input data-preparation-field="name" value={draft.name} placeholder={t("Nama yang digunakan saat interview")}
                onChange={(e) => change({ name: e.target.value })} />
            </label>
            <label>{t("Posisi tujuan")}
              <input data-preparation-field="jobTitle" value={draft.jobTitle} placeholder={t("Contoh: Backend Engineer")}
                onChange={(e) => change({ jobTitle: e.target.value })} />
            </label>
            <ImportZone busy={busy} desktop={desktop} onImport={importDocument} onToggleAi={() => setImportOpen((open) => !open)} />
            {importOpen && (
              <AiImportPanel draft={draft} onClose={() => setImportOpen(false)}
                onMerged={(merged) => { change(merged); setImportOpen(false); setSuccess(t("Pengetahuan ditambahkan ke draft. Periksa fakta, lalu simpan profil.")); }} />
            )}
            <label>{t("Fakta & ringkasan dokumen")}
              <textarea data-preparation-field="resumeDigest" rows={7} value={facts}
                placeholder={t("Pengalaman, keahlian, pendidikan, proyek, dan pencapaian yang benar-benar Anda miliki.")}
                onChange={(e) => change({ resumeDigest: e.target.value, resumeContent: e.target.value })} />
            </label>
            <label>{t("Deskripsi pekerjaan tujuan")}
              <textarea rows={3} value={draft.jobDescription} placeholder={t("Tempel kebutuhan posisi agar jawaban lebih relevan.")}
                onChange={(e) => change({ jobDescription: e.target.value })} />
            </label>
            <p className="profile-info" title={t("Teks hasil impor tersimpan setelah Anda menekan Simpan. Berkas dokumen asli tidak disalin ke penyimpanan aplikasi.")}
              aria-label={t("Info penyimpanan dokumen")}><Info size={14} aria-hidden /> {t("Teks hasil impor tersimpan setelah Anda menekan Simpan. Berkas dokumen asli tidak disalin ke penyimpanan aplikasi.")}</p>
            <div className="profile-actions"><button type="button" className="primary" onClick={() => goTo(2)}>{t("Lanjut")}</button></div>
          </>
        )}
        {step === 2 && (
          <>
            <h4>{t("Lengkapi pengalaman Anda")}</h4>
            <ol className="profile-hints">
              {["Proyek, peran, dan tindakan Anda.", "Hasil yang dapat Anda pastikan.", "Tantangan dan keputusan teknis.",
                "Kekuatan, motivasi, dan batas pengalaman."].map((hint) => <li key={hint}>{t(hint)}</li>)}
            </ol>
            <div className="profile-questions">
              <button type="button" disabled={!desktop || draft.resumeDigest.trim() === ""} onClick={() => void askQuestions()}>
                {t("Buat pertanyaan AI")}
              </button>
              <span className="profile-info" title={t("Pertanyaan ini opsional. Ringkasan dan konteks profil hanya dikirim saat Anda memintanya; pertanyaan tidak pernah dibuat otomatis.")}
                aria-label={t("Info pertanyaan AI")}><Info size={14} aria-hidden /></span>
            </div>
            {questions !== "" && (
              <div className="profile-generated">
                <h5>{t("Pertanyaan pelengkap dari AI")}</h5>
                <p>{questions}</p>
              </div>
            )}
            <label>{t("Jawaban Anda & pengetahuan tambahan")}
              <textarea rows={8} value={draft.notes}
                placeholder={t("Tuliskan pengalaman dan jawaban Anda di sini. Hanya catatan yang disimpan yang akan digunakan AI.")}
                onChange={(e) => change({ notes: e.target.value })} />
            </label>
            <label>{t("Gaya jawaban yang Anda inginkan")}
              <textarea rows={2} value={draft.customInstructions}
                placeholder={t("Contoh: singkat, gunakan bahasa sederhana, jangan mengklaim pengalaman memimpin tim.")}
                onChange={(e) => change({ customInstructions: e.target.value })} />
            </label>
            <div className="profile-actions">
              <button type="button" onClick={() => goTo(1)}>{t("Kembali")}</button>
              <button type="button" className="primary" onClick={() => goTo(3)}>{t("Lanjut")}</button>
            </div>
          </>
        )}
        {step === 3 && (
          <>
            <h4>{t("Inilah yang akan diketahui AI")}</h4>
            <p className="setting-hint">{t("Periksa kebenaran fakta. Informasi yang kosong tidak dianggap sebagai pengalaman Anda.")}</p>
            <dl className="profile-review">
              <dt>{t("Identitas & tujuan")}</dt>
              <dd>{(draft.name.trim() || t("Belum diisi")) + " | " + (draft.jobTitle.trim() || t("Belum diisi"))}</dd>
              {[["Dokumen & pengalaman", facts], ["Kebutuhan pekerjaan", draft.jobDescription], ["Jawaban pelengkap", draft.notes],
                ["Gaya jawaban", draft.customInstructions]].map(([label, text]) => (
                <div key={label}><dt>{t(label)}</dt><dd>{text.trim() === "" ? t("Belum ditambahkan") : text}</dd></div>
              ))}
            </dl>
            <div className="profile-actions">
              <button type="button" onClick={() => goTo(2)}>{t("Kembali")}</button>
              <button type="button" className="primary" disabled={!desktop} onClick={() => void save()}>
                {t(activateOnSave ? "Simpan & gunakan pengetahuan ini" : "Simpan profil")}
              </button>
            </div>
          </>
        )}
      </fieldset>
      <p className={`profile-budget${line.over ? " is-over" : line.warning ? " is-warning" : ""}`}>{line.text}</p>
    </section>
  );
}

function ImportZone({ busy, desktop, onImport, onToggleAi }: {
  busy: boolean; desktop: boolean; onImport: (path: string | null) => Promise<void>; onToggleAi: () => void;
}) {
  const t = useTranslator();
  const zone = useRef<HTMLDivElement>(null);
  const [listening, setListening] = useState(false);
  const [hovering, setHovering] = useState(false);
  const [message, setMessage] = useState("");
  const importing = useRef(false);
  const busyNow = useRef(busy);
  busyNow.current = busy;

  useEffect(() => {
    if (!desktop) return;
    let stop: (() => void) | null = null;
    let gone = false;
    void currentWindow().onDragDrop((event) => {
      if (busyNow.current || event.type === "leave" || !zone.current) {
        setHovering(false);
        return;
      }
      const inside = insideZone(event.position, window.devicePixelRatio || 1, zone.current.getBoundingClientRect());
      if (event.type !== "drop") {
        setHovering(inside);
        return;
      }
      setHovering(false);
      if (!inside || importing.current) return;
      const path = importablePath(event.paths);
      if (path === null) {
        setMessage(t("Pilih satu dokumen PDF, DOCX, TXT atau MD."));
        return;
      }
      setMessage("");
      importing.current = true;
      void onImport(path).finally(() => { importing.current = false; });
    }).then((unlisten) => {
      if (gone) unlisten();
      else {
        stop = unlisten;
        setListening(true);
      }
    }).catch(() => {});  // no drag-and-drop here: the zone keeps its button
    return () => {
      gone = true;
      stop?.();
    };
  }, [desktop]);

  const hint = hovering ? "Lepaskan untuk menambahkan dokumen" : listening ? "Seret dokumen ke sini atau pilih berkas." : "PDF | DOCX | TXT | MD";
  return (
    <div ref={zone} className={`profile-import-zone${hovering ? " is-hovering" : ""}`} data-import-zone="">
      <strong>{t("CV & portofolio")}</strong>
      <span className="setting-hint">{t("Satu dokumen per impor. Maks. 5 MB.")}</span>
      <span className="profile-zone-hint">{t(hint)}</span>
      <FormMessage>{message}</FormMessage>
      <div className="profile-zone-actions">
        <button type="button" disabled={busy || !desktop} onClick={() => {
          importing.current = true;
          void onImport(null).finally(() => { importing.current = false; });
        }}>{t("Tambah dokumen")}</button>
        <button type="button" disabled={busy} onClick={onToggleAi}>{t("Impor dari AI lain")}</button>
      </div>
    </div>
  );
}
