// The reference documents of each profile, loaded on demand. A generation
// number, raised by a data wipe or a profile removal, drops every answer that
// such a change overtook; loads of one profile are ordered by their counter.
import { insideDesktop } from "../../foundation/bridge/desktop";
import { knowledgeList } from "../../foundation/client/commands";
import { listenForPage } from "../../foundation/client/events";
import { createStore } from "../../foundation/store/store";

export type KnowledgeKind = "project" | "product" | "sop" | "presentation" | "reference";

export interface KnowledgeDocument {
  id: string;
  updatedAt: number;
  profileId: string;
  title: string;
  kind: KnowledgeKind;
  content: string;
}

export const knowledgeKinds: ReadonlyArray<{ kind: KnowledgeKind; label: string }> = [
  { kind: "project", label: "Proyek" },
  { kind: "product", label: "Produk" },
  { kind: "sop", label: "SOP" },
  { kind: "presentation", label: "Presentasi" },
  { kind: "reference", label: "Referensi" },
];

export const maxSessionReferences = 3;

interface KnowledgeState {
  documents: Record<string, KnowledgeDocument[]>;
  loaded: Record<string, boolean>;
  error: string;
}

export const knowledge = createStore<KnowledgeState>({ documents: {}, loaded: {}, error: "" });

let generation = 0;
let loads: Record<string, number> = {};

export const knowledgeGeneration = () => generation;

export async function loadKnowledge(profileId: string): Promise<void> {
  if (!insideDesktop()) return;
  const seen = generation;
  const mine = (loads[profileId] ?? 0) + 1;
  loads[profileId] = mine;
  const list = (await knowledgeList(profileId)) as unknown as KnowledgeDocument[];
  if (seen !== generation || loads[profileId] !== mine) return;
  const { documents, loaded } = knowledge.getState();
  knowledge.setState({ documents: { ...documents, [profileId]: list }, loaded: { ...loaded, [profileId]: true }, error: "" });
}

export function resetKnowledge(): void {
  generation += 1;
  loads = {};
  knowledge.setState({ documents: {}, loaded: {}, error: "" });
}

function forgetProfile(profileId: string): void {
  generation += 1;
  const { documents, loaded } = knowledge.getState();
  const { [profileId]: _gone, ...restDocuments } = documents;
  const { [profileId]: _seen, ...restLoaded } = loaded;
  knowledge.setState({ documents: restDocuments, loaded: restLoaded });
}

listenForPage("knowledge-changed", () => {
  for (const profileId of Object.keys(knowledge.getState().documents)) {
    loadKnowledge(profileId).catch(() => knowledge.setState({ error: "Referensi berubah; muat ulang untuk mencoba lagi." }));
  }
});

listenForPage("profile-removed", forgetProfile);
