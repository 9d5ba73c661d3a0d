// Profiles being edited, kept until saved or dropped.
import type { Profile } from "../client/records";
import { createStore } from "../store/store";
import { onDataWipe } from "../data-wipe";

export const profileDrafts = createStore<{ drafts: Record<string, Profile>; editingId: string | null }>({
  drafts: {},
  editingId: null,
});

export function keepProfileDraft(profile: Profile): void {
  profileDrafts.setState((s) => ({ drafts: { ...s.drafts, [profile.id]: profile }, editingId: profile.id }));
}

export function clearProfileDraft(id: string): void {
  profileDrafts.setState((s) => {
    const { [id]: _dropped, ...drafts } = s.drafts;
    return { drafts };
  });
}

/** After a data wipe. */
const dropProfileDrafts = () => profileDrafts.setState({ drafts: {}, editingId: null });
onDataWipe(dropProfileDrafts);
