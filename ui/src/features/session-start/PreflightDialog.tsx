// Asks whether to start without the missing preparation, or to complete it in
// the settings page first.
import { ClipboardList } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { showSettings } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { Modal } from "../../foundation/components/Modal";
import { buildPreparationIntent, setPreparationIntent, type PreparationIntent } from "../../foundation/stores/preparation-intent";
import { preflightDialog, type PreflightAnswer } from "./preflight";
import { preparationIssueTexts } from "./readiness";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export function PreflightDialog() {
  const t = useTranslator();
  const { issues, resolve } = useStore(preflightDialog, (s) => s);
  const [completing, setCompleting] = useState(false);
  const [error, setError] = useState("");
  const intent = useRef<PreparationIntent | null>(null);

  useEffect(() => {
    intent.current = null;
    setError("");
  }, [resolve]);

  // A page that goes away while a start waits answers for the user: cancel.
  useEffect(() => () => preflightDialog.getState().resolve?.("cancel"), []);

  if (!resolve) return null;
  const answer = (value: PreflightAnswer) => resolve(value);

  async function complete(): Promise<void> {
    if (completing) return;
    setCompleting(true);
    setError("");
    try {
      intent.current ??= buildPreparationIntent(assistantConfig.getState().config, issues);
      setPreparationIntent(intent.current);
      if (insideDesktop()) await showSettings(intent.current.target);
      setActiveSettingsTab(intent.current.target);
      answer("complete");
    } catch (e) {
      setError(scrubbedErrorText(e));
    } finally {
      setCompleting(false);
    }
  }

  return (
    <Modal title={t("Lengkapi persiapan sesi?")} onClose={() => !completing && answer("cancel")}>
      <ClipboardList size={20} aria-hidden="true" />
      <p>{t("Bagian berikut belum tersedia:")}</p>
      <ul>{issues.map((issue) => <li key={issue}>{t(preparationIssueTexts[issue])}</li>)}</ul>
      <p>{t("Anda tetap bisa lanjut. Jawaban memakai informasi yang tersedia dan mungkin belum sesuai pengalaman Anda.")}</p>
      <FormMessage>{error}</FormMessage>
      <div className="modal-actions">
        <button type="button" className="button button-quiet" disabled={completing} onClick={() => answer("cancel")}>{t("Batal")}</button>
        <button type="button" className="button button-secondary" disabled={completing} onClick={() => answer("continue")}>{t("Lanjut")}</button>
        <button type="button" className="button button-primary" disabled={completing} onClick={() => void complete()}>
          {completing ? t("Membuka…") : t("Lengkapi")}
        </button>
      </div>
    </Modal>
  );
}
