// The reference documents of each profile, loaded on demand. A generation
// number, raised by a data wipe or a profile removal, drops every answer that
// such a change overtook; loads of one profile are ordered by their counter.
import { insideDesktop } from "../bridge/desktop";
import { knowledgeList } from "../client/commands";
import type { KnowledgeDocument, KnowledgeKind } from "../client/records";
import { listenForPage } from "../client/events";
import { createStore } from "../store/store";
import { onDataWipe } from "../data-wipe";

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
  /** The document open in each profile's library. */
  drafts: Record<string, KnowledgeDocument>;
  /** Unsaved edits by document id; they survive switching documents and profiles. */
  documentDrafts: Record<string, KnowledgeDocument>;
  loaded: Record<string, boolean>;
  error: string;
}

const empty = () => ({ documents: {}, drafts: {}, documentDrafts: {}, loaded: {}, error: "" });

export const knowledge = createStore<KnowledgeState>(empty());

export const maxReferenceTitle = 120;
export const maxReferenceText = 24000;

export function newKnowledgeDocument(profileId: string): KnowledgeDocument {
  return { id: crypto.randomUUID(), updatedAt: 0, profileId, title: "", kind: "reference", content: "" };
}

let generation = 0;
let loads: Record<string, number> = {};

export const knowledgeGeneration = () => generation;

export async function loadKnowledge(profileId: string): Promise<void> {
  if (!insideDesktop()) return;
  const seen = generation;
  const mine = (loads[profileId] ?? 0) + 1;
  loads[profileId] = mine;
  const list = await knowledgeList(profileId);
  if (seen !== generation || loads[profileId] !== mine) return;
  const { documents, loaded } = knowledge.getState();
  knowledge.setState({ documents: { ...documents, [profileId]: list }, loaded: { ...loaded, [profileId]: true }, error: "" });
}

/** Opens the document in its profile's library, with this edit as its unsaved form. */
export function editKnowledge(document: KnowledgeDocument): void {
  const { drafts, documentDrafts } = knowledge.getState();
  knowledge.setState({
    drafts: { ...drafts, [document.profileId]: document },
    documentDrafts: { ...documentDrafts, [document.id]: document },
  });
}

/** Opens a listed document: its unsaved edit when there is one. */
export function openKnowledge(document: KnowledgeDocument): void {
  const { drafts, documentDrafts } = knowledge.getState();
  knowledge.setState({ drafts: { ...drafts, [document.profileId]: documentDrafts[document.id] ?? document } });
}

const sameContent = (a: KnowledgeDocument, b: KnowledgeDocument) => a.title === b.title && a.kind === b.kind && a.content === b.content;

/** After a save: an edit that still matches what was saved is done, and the stored copy is opened. */
export function settleKnowledgeSave(saved: KnowledgeDocument, seen: number): void {
  if (seen !== generation) return;
  const { documents, drafts, documentDrafts } = knowledge.getState();
  const edit = documentDrafts[saved.id];
  if (!edit || !sameContent(edit, saved)) return;
  const stored = documents[saved.profileId]?.find((d) => d.id === saved.id) ?? saved;
  const { [saved.id]: _done, ...rest } = documentDrafts;
  knowledge.setState({ documentDrafts: rest, drafts: { ...drafts, [saved.profileId]: stored } });
}

/** After a delete: the document is closed and its edit dropped. */
export function closeKnowledge(profileId: string, documentId: string): void {
  const { drafts, documentDrafts } = knowledge.getState();
  const { [documentId]: _gone, ...rest } = documentDrafts;
  const { [profileId]: open, ...otherDrafts } = drafts;
  knowledge.setState({ documentDrafts: rest, drafts: open?.id === documentId ? otherDrafts : drafts });
}

export function resetKnowledge(): void {
  generation += 1;
  loads = {};
  knowledge.setState(empty());
}
onDataWipe(resetKnowledge);

function forgetProfile(profileId: string): void {
  generation += 1;
  const { documents, drafts, documentDrafts, loaded } = knowledge.getState();
  const { [profileId]: _gone, ...restDocuments } = documents;
  const { [profileId]: _open, ...restDrafts } = drafts;
  const { [profileId]: _seen, ...restLoaded } = loaded;
  const restEdits = Object.fromEntries(Object.entries(documentDrafts).filter(([, d]) => d.profileId !== profileId));
  knowledge.setState({ documents: restDocuments, drafts: restDrafts, documentDrafts: restEdits, loaded: restLoaded });
}

listenForPage("knowledge-changed", () => {
  for (const profileId of Object.keys(knowledge.getState().documents)) {
    loadKnowledge(profileId).catch(() => knowledge.setState({ error: "Referensi berubah; muat ulang untuk mencoba lagi." }));
  }
});

listenForPage("profile-removed", forgetProfile);
