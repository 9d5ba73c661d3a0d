// Names and technical terms sent to the online transcription services.
import { useState } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { preferences } from "../../foundation/stores/preferences";
import { useBusyAction } from "../../foundation/use-busy-action";
import { parseTerms, vocabularyLimit } from "./vocabulary";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export function VocabularyEditor() {
  const t = useTranslator();
  const terms = useStore(assistantConfig, (s) => s.config.transcriptionTerms);
  const local = useStore(preferences, (s) => s.preferences?.transcriptionEngine === "localWhisper");
  const [draft, setDraft] = useState<string | null>(null);
  const { busy: saving, error, run } = useBusyAction();

  const save = () => run(async () => {
    await saveAssistantConfig({ transcriptionTerms: parseTerms(draft ?? terms.join(", ")) });
    setDraft(null);
  });

  return (
    <details className="vocabulary-editor">
      <summary>{t("Istilah transkripsi")}</summary>
      <textarea aria-label={t("Nama dan istilah teknis")} maxLength={vocabularyLimit} placeholder="Parlune, PostgreSQL, Kubernetes"
        value={draft ?? terms.join(", ")} onChange={(e) => setDraft(e.target.value)} rows={2} />
      <p className="answer-hint">
        {t(local ? "Tidak dipakai mesin lokal. Daftar tetap disimpan untuk mesin online."
          : "Dikirim pada segmen berikutnya. Pisahkan dengan koma. Maks. 24 istilah dan 512 byte.")}
      </p>
      <button type="button" className="chip" disabled={saving} onClick={() => void save()}>{t("Simpan istilah")}</button>
      <FormMessage>{error}</FormMessage>
    </details>
  );
}
