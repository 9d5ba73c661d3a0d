// The global shortcuts of the overlay actions, saved one row at a time with the
// core's conflict reports.
import { RotateCcw, Save } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { hotkeysGet, hotkeysSet } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { SectionHeader, SectionNotice } from "../frame/SectionHeader";
import { conflictText, heldByText, readHotkeyState, refusalText, shortcutActions, type HotkeyBinding, type HotkeyState } from "./shortcuts";

export function HotkeysSection() {
  const t = useTranslator();
  const [state, setState] = useState<HotkeyState | null>(null);
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [saving, setSaving] = useState<string | null>(null);
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");

  useEffect(() => {
    if (!insideDesktop()) return;
    hotkeysGet().then((value) => setState(readHotkeyState(value)), (e: unknown) => setError(scrubbedErrorText(e)));
  }, []);

  async function save(binding: HotkeyBinding, combo: string): Promise<void> {
    setError("");
    setSuccess("");
    setSaving(binding.action);
    try {
      const answer = await hotkeysSet(binding.action, combo);
      const result = readHotkeyState(answer);
      setState(result);
      if ((answer as { success?: unknown } | null)?.success === true) {
        setTyped((s) => ({ ...s, [binding.action]: combo }));
        setSuccess(t("Pintasan disimpan."));
      } else {
        setError(refusalText(result.conflicts, t));
        restoreStored(binding.action);
      }
    } catch (e) {
      setError(heldByText(state?.bindings ?? [], binding.action, combo, t) ?? scrubbedErrorText(e));
      restoreStored(binding.action);
    } finally {
      setSaving(null);
    }
  }

  // A refused combination leaves the field: it shows the stored one again.
  function restoreStored(action: string): void {
    setTyped(({ [action]: _refused, ...rest }) => rest);
  }

  function submit(event: FormEvent, binding: HotkeyBinding): void {
    event.preventDefault();
    void save(binding, typed[binding.action] ?? binding.combo);
  }

  return (
    <section className="settings-section" data-guide="hotkeys">
      <SectionHeader eyebrow="PINTASAN KEYBOARD" title="Kendali, tanpa berpindah fokus."
        text="Pintasan global tetap bekerja saat aplikasi lain aktif. Konflik diperiksa saat menyimpan." />
      <SectionNotice error={error} success={success} />
      {state?.conflicts.filter((c) => !state.bindings.some((b) => b.action === c.action)).map((c) => (
        <p key={`${c.action}:${c.requestedCombo}`} className="notice notice-error" role="alert">{conflictText(c, t)}</p>
      ))}
      <div className="panel">
        {!state && insideDesktop() && !error && <p className="setting-hint">{t("Memuat pintasan…")}</p>}
        {state?.bindings.map((binding) => {
          const action = shortcutActions[binding.action];
          const label = action ? t(action.label) : binding.action;
          const Icon = action?.icon;
          const value = typed[binding.action] ?? binding.combo;
          return (
            <form key={binding.action} className="hotkey-row" onSubmit={(e) => submit(e, binding)}>
              {Icon && <Icon size={15} aria-hidden="true" />}
              <span className="setting-title">{label}</span>
              <input aria-label={label} spellCheck={false} value={value}
                onChange={(e) => setTyped((s) => ({ ...s, [binding.action]: e.target.value }))} />
              <button type="submit" className="icon-button" aria-label={`${t("Simpan")} ${label}`} disabled={saving !== null || value.trim() === ""}>
                <Save size={15} aria-hidden="true" />
              </button>
              <button type="button" className="icon-button" aria-label={`Reset ${label}`} title={t("Kembalikan pintasan bawaan")}
                disabled={saving !== null} onClick={() => {
                  setTyped((s) => ({ ...s, [binding.action]: binding.defaultCombo }));
                  void save(binding, binding.defaultCombo);
                }}>
                <RotateCcw size={15} aria-hidden="true" />
              </button>
              {/* Under its own row: a refusal moves nothing above it, nor the row's controls. */}
              {state.conflicts.filter((c) => c.action === binding.action).map((c) => (
                <p key={c.requestedCombo} className="notice notice-error hotkey-conflict" role="alert">{conflictText(c, t)}</p>
              ))}
            </form>
          );
        })}
      </div>
      <p className="setting-hint">{t("Contoh format: Ctrl+Alt+Space. Tidak ada kombinasi yang dijamin bebas konflik pada semua perangkat.")}</p>
    </section>
  );
}
