// Up to three of the active profile's reference documents, whose relevant
// passages the core adds to the next answers.
import { Info } from "lucide-react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing } from "../../foundation/stores/live-session";
import { useProfileKnowledge } from "./use-profile-knowledge";
import { knowledge, knowledgeKinds, maxSessionReferences } from "../../foundation/stores/knowledge";
import { useBusyAction } from "../../foundation/use-busy-action";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";
const selectionHint =
  "Potongan relevan dari maksimal tiga referensi dipilih di perangkat, hingga sekitar 2.000 token. Tidak menambah permintaan AI.";

export function SessionReferences() {
  const t = useTranslator();
  const profileId = useStore(assistantConfig, (s) => s.config.profileId);
  const chosen = useStore(assistantConfig, (s) => s.config.knowledgeIds);
  const finalizing = useStore(liveSession, sessionFinalizing);
  const documents = useProfileKnowledge(profileId);
  const loadError = useStore(knowledge, (s) => s.error);
  const { busy: saving, error, run } = useBusyAction();

  const toggle = (id: string) =>
    run(() => saveAssistantConfig({ knowledgeIds: chosen.includes(id) ? chosen.filter((k) => k !== id) : [...chosen, id] }));

  const kindLabel = (kind: string) => knowledgeKinds.find((k) => k.kind === kind)?.label ?? kind;
  const full = chosen.length >= maxSessionReferences;

  return (
    <div className="session-references" role="group" aria-label={t("Referensi sesi")}>
      <FormMessage>{loadError}</FormMessage>
      {!profileId ? (
        <p className="answer-hint">{t("Pilih profil dahulu.")}</p>
      ) : !documents?.length ? (
        <p className="answer-hint">{t("Tambahkan referensi di Profil → Referensi.")}</p>
      ) : (
        documents.map((doc) => {
          const on = chosen.includes(doc.id);
          return (
            <label key={doc.id} className="quick-row reference-choice">
              <input type="checkbox" checked={on} disabled={saving || finalizing || (!on && full)} onChange={() => void toggle(doc.id)} />
              <span>{doc.title || t("Referensi baru")} <span className="answer-hint">{t(kindLabel(doc.kind))}</span></span>
            </label>
          );
        })
      )}
      <FormMessage>{error}</FormMessage>
      <p className="answer-hint">
        {t("Maks. 3 | berlaku pada jawaban berikutnya")}{" "}
        <span className="info-tip" role="img" aria-label={t(selectionHint)} title={t(selectionHint)}><Info size={12} aria-hidden="true" /></span>
      </p>
    </div>
  );
}
