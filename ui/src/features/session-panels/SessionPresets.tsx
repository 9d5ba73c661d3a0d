// Named session set-ups: apply one without starting a session, save the
// current one, or delete one. One action at a time.
import { Save, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { assistantGet, presetApply, presetDelete, presetList, presetSave } from "../../foundation/client/commands";
import { useAppEvent } from "../../foundation/client/use-app-event";
import type { AssistantConfig } from "../../foundation/client/records";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig, takeAssistantConfigEvent } from "../../foundation/stores/assistant-config";
import { liveSession, resetSession, sessionBusy } from "../../foundation/stores/live-session";
import { profiles } from "../../foundation/stores/profiles";
import { useBusyAction } from "../../foundation/use-busy-action";
import "./session-panels.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export interface PresetSummary {
  id: string;
  name: string;
  config?: Partial<AssistantConfig>;
}

export const presetNameLimit = 100;

export function SessionPresets({ compact = false }: { compact?: boolean }) {
  const t = useTranslator();
  // "Profil" alone is another text in the dictionary, so the fallback name is given in both languages here.
  const { locale } = useLocale();
  const desktop = insideDesktop();
  const busy = useStore(liveSession, sessionBusy);
  const profileId = useStore(assistantConfig, (s) => s.config.profileId);
  const setupVersion = useStore(assistantConfig, (s) => s.config.setupVersion);
  const profileList = useStore(profiles, (s) => s.profiles);
  const [presets, setPresets] = useState<PresetSummary[]>([]);
  const [chosen, setChosen] = useState("");
  const [form, setForm] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const { busy: working, error, setError, notice, setNotice, run: act } = useBusyAction();
  const request = useRef(0);

  function reload() {
    if (!desktop) return;
    const mine = ++request.current;
    presetList().then(
      (list) => {
        if (mine === request.current) setPresets(list);
      },
      (e: unknown) => mine === request.current && setError(scrubbedErrorText(e)),
    );
  }

  useEffect(reload, [profileId, setupVersion, profileList]);
  useAppEvent("presets-changed", reload);
  useAppEvent("copilot-event", (payload) => {
    if (payload.type !== "uiAction" || payload.payload.action !== "dataWiped") return;
    request.current += 1;
    setPresets([]);
    setChosen("");
  });

  const profileName = (id: string | null | undefined) => profileList.find((p) => p.id === id)?.name || pick(locale, "Profil", "Profile");
  const listed = presets.some((p) => p.id === chosen);
  const selectedProfile = profileList.find((p) => p.id === profileId);

  return (
    <div className="session-presets">
      <div className="quick-row">
        <span>Preset</span>
        <Select aria-label={t("Preset sesi")} value={chosen} disabled={working} onChange={(e) => {
          setChosen(e.target.value);
          setConfirming(false);
        }}>
          <option value="">{t("Pilih preset")}</option>
          {presets.map((p) => (
            <option key={p.id} value={p.id}>{p.config?.profileId ? `${p.name} | ${profileName(p.config.profileId)}` : p.name}</option>
          ))}
        </Select>
        <button type="button" className="chip" disabled={working || busy || !listed}
          title={t("Menerapkan profil, bahasa, referensi, dan model tanpa memulai sesi")}
          onClick={() => void act(async () => {
            // The apply answers nothing: the stored configuration is read back at once.
            await presetApply(chosen);
            takeAssistantConfigEvent(await assistantGet());
            resetSession();
            setNotice(t("Preset diterapkan | sesi belum dimulai"));
          })}>
          {t("Gunakan")}
        </button>
        <button type="button" className="chip" disabled={working || !desktop} title={t("Simpan pengaturan sesi saat ini sebagai preset")}
          aria-label={t("Simpan preset")} onClick={() => setForm(form === null ? "" : null)}>
          <Save size={12} aria-hidden="true" />{!compact && ` ${t("Simpan preset")}`}
        </button>
        {listed && (
          <button type="button" className="icon-chip" aria-label={t("Hapus preset")} title={t("Hapus preset")} disabled={working}
            onClick={() => setConfirming(true)}>
            <Trash2 size={12} aria-hidden="true" />
          </button>
        )}
      </div>
      {form !== null && (
        <form className="quick-row" onSubmit={(e) => {
          e.preventDefault();
          void act(async () => {
            await saveAssistantConfig({});
            await presetSave(crypto.randomUUID(), form);
            setForm(null);
            setNotice(t("Preset tersimpan"));
          });
        }}>
          <input aria-label={t("Nama preset")} maxLength={presetNameLimit} placeholder={t("Interview Inggris…")} value={form}
            onChange={(e) => setForm(e.target.value)} />
          <button type="submit" className="chip is-primary" disabled={working || form.trim() === ""}>{t("Simpan")}</button>
          <span className="answer-hint">{selectedProfile?.jobTitle || t("Tanpa profil")}</span>
        </form>
      )}
      {confirming && listed && (
        <div className="key-prompt" role="alertdialog" aria-label={t("Hapus preset?")}>
          <span>{t("Hapus preset?")}</span>
          <button type="button" className="chip" disabled={working} onClick={() => void act(async () => {
            await presetDelete(chosen);
            setChosen("");
            setConfirming(false);
          })}>{t("Hapus")}</button>
          <button type="button" className="chip" onClick={() => setConfirming(false)}>{t("Batal")}</button>
        </div>
      )}
      <FormMessage tone={error ? "error" : "hint"}>{error || notice}</FormMessage>
    </div>
  );
}
