// Connect or replace a service's key, and, while none is stored, open its key page.
import { KeyRound, ExternalLink } from "lucide-react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { openKeyPortal } from "../../foundation/client/commands";
import type { ProviderId } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { configureKey, preferences } from "../../foundation/stores/preferences";
import { serviceLabel } from "./engines";

export function KeyButtons({ provider, disabled, onError }: { provider: ProviderId; disabled: boolean; onError: (e: unknown) => void }) {
  const t = useTranslator();
  const stored = useStore(preferences, (s) => s.keys.some((k) => k.provider === provider && k.hasKey));
  const label = t(serviceLabel(provider));
  const off = disabled || !insideDesktop();
  return (
    <span className="key-buttons">
      <button type="button" className="chip" disabled={off}
        title={stored ? t("Key tersimpan | ganti") : `${t("Hubungkan key")} ${label}`}
        onClick={() => configureKey(provider).catch(onError)}>
        <KeyRound size={12} aria-hidden="true" /> {stored ? t("Ganti key") : `${t("Hubungkan")} ${label}`}
      </button>
      {!stored && (
        <button type="button" className="chip" disabled={off} title={`${t("Buka halaman key")} ${label}`}
          onClick={() => openKeyPortal(provider).catch(onError)}>
          <ExternalLink size={12} aria-hidden="true" /> {`${t("Dapatkan key")} ${label}`}
        </button>
      )}
    </span>
  );
}
