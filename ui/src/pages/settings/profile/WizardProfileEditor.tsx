// The editor as step 4 of the first-run wizard shows it.
import type { SavePendingHandle } from "../screens";
import { ProfileEditor } from "./ProfileEditor";

export function WizardProfileEditor({ savePending }: { savePending?: SavePendingHandle }) {
  return <ProfileEditor wizard savePending={savePending} />;
}
