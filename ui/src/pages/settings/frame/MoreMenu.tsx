// The top bar's app-options menu: update, overlay reset, guide and quit.
import { Ellipsis } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import { appExit } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import type { AssistantConfig } from "../../../foundation/client/records";
import { resetOverlay } from "../appearance/reset-overlay";
import { tabOffered } from "./navigation";
import { usePopover } from "./popover";
import { UpdateButton } from "../../../features/updates/UpdateButton";

export function MoreMenu({ config, onError }: { config: AssistantConfig; onError: (error: unknown) => void }) {
  const t = useTranslator();
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const { panel, onKeyDown } = usePopover(open, close, trigger);

  const run = (action: () => Promise<unknown> | void) => () => {
    setOpen(false);
    Promise.resolve().then(action).catch(onError);
  };

  return (
    <div className="more-menu">
      <button ref={trigger} type="button" className="icon-button" aria-label={t("Opsi aplikasi")} title={open ? undefined : t("Opsi aplikasi")}
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <Ellipsis size={17} aria-hidden="true" />
      </button>
      {open && (
        <div ref={panel} className="popover-menu" role="menu" onKeyDown={onKeyDown} onClick={(e) => (e.target as HTMLElement).closest("button") && setOpen(false)}>
          <UpdateButton />
          <button type="button" role="menuitem" onClick={run(resetOverlay)}>{t("Reset ukuran & posisi overlay")}</button>
          {tabOffered("guide", config) && (
            <button type="button" role="menuitem" onClick={run(() => setActiveSettingsTab("guide"))}>{t("Panduan")}</button>
          )}
          <hr />
          <button type="button" role="menuitem" onClick={run(appExit)}>{t("Keluar aplikasi")}</button>
        </div>
      )}
    </div>
  );
}
