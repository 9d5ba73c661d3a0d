// The editor as step 4 of the first-run wizard shows it.
import { ProfileEditor } from "./ProfileEditor";
import type { SavePendingHandle } from "../../../foundation/components/save-pending";

export function WizardProfileEditor({ savePending }: { savePending?: SavePendingHandle }) {
  return <ProfileEditor wizard savePending={savePending} />;
}
