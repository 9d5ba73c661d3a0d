// The overlay's choice of the script the teleprompter shows, from the active
// profile's scripts: in the header's script drop-down and the quick settings.
import { Check } from "lucide-react";
import { showSettings } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { setGenerationError } from "../../foundation/stores/live-session";
import { scriptContext, scriptStore, selectScript, type TeleprompterScript } from "./script-store";
import "./teleprompter.css";

// The overlay shows a failed choice where an answer's error would be.
const showFailure = (failure: unknown) => setGenerationError(scrubbedErrorText(failure));

/** `onDone` runs when a script is chosen or the library is opened, before the call. */
export function ScriptPicker({ onDone }: { onDone?: () => void }) {
  const t = useTranslator();
  const profileId = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  const { scripts, loading, error } = useStore(scriptStore, (s) => s);
  const choose = (script: TeleprompterScript) => {
    onDone?.();
    setGenerationError(null);
    selectScript(script).catch(showFailure);
  };
  const manage = () => {
    onDone?.();
    showSettings("teleprompter").catch(showFailure);
  };

  return (
    <div className="script-picker">
      {profileId === "" ? (
        <p className="answer-hint">{t("Pilih profil dahulu.")}</p>
      ) : loading ? (
        <p className="answer-hint">{t("Memuat naskah…")}</p>
      ) : (
        <>
          {scripts.map((script) => (
            <button key={script.id} type="button" className="picker-option" aria-pressed={script.selected} onClick={() => choose(script)}>
              <span>
                <strong>{script.title}</strong>
                {scriptContext(script) !== "" && <small>{scriptContext(script)}</small>}
              </span>
              {script.selected && <Check size={13} aria-label="✓" />}
            </button>
          ))}
          {scripts.length === 0 && error === "" && <p className="answer-hint">{t("Belum ada naskah pada profil ini.")}</p>}
          {error !== "" && <p className="answer-hint" role="alert">{error}</p>}
        </>
      )}
      <button type="button" className="picker-option" onClick={manage}>
        <span>{t("Kelola / buat naskah")}</span>
      </button>
    </div>
  );
}
