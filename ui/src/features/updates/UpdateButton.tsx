// The update button: a badge while a new version is offered; it opens the dialog.
import { ArrowDownToLine } from "lucide-react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { openUpdateDialog, updatePhase, updates } from "./update-store";

export function UpdateButton() {
  const t = useTranslator();
  const state = useStore(updates, (s) => s);
  const version = state.status?.availableVersion ?? null;
  const offered = version !== null && updatePhase(state) !== "current";
  const tooltip = offered ? t("Parlune {version} tersedia").replace("{version}", version) : t("Pembaruan aplikasi");
  return (
    <button type="button" className="button button-secondary update-button" title={tooltip} onClick={openUpdateDialog}>
      <ArrowDownToLine size={15} aria-hidden="true" />
      <span>{t("Pembaruan")}</span>
      {offered && <span className="update-badge" role="status">{t("Versi baru tersedia")}</span>}
    </button>
  );
}
