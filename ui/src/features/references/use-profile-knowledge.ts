// A profile's reference documents, loaded when its id is set.
import { useEffect } from "react";
import { useStore } from "../../foundation/store/use-store";
import type { KnowledgeDocument } from "../../foundation/client/records";
import { knowledge, loadKnowledge } from "../../foundation/stores/knowledge";

export const knowledgeLoadFailed = "Referensi tidak dapat dimuat. Buka ulang pilihan referensi untuk mencoba lagi.";

export function useProfileKnowledge(profileId: string | null): KnowledgeDocument[] | undefined {
  useEffect(() => {
    if (profileId) loadKnowledge(profileId).catch(() => knowledge.setState({ error: knowledgeLoadFailed }));
  }, [profileId]);
  return useStore(knowledge, (s) => (profileId ? s.documents[profileId] : undefined));
}
