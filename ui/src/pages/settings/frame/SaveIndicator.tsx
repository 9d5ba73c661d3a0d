// The status bar's save state; "Saved" shows for five seconds after each save.
import { CircleAlert, CircleCheck, LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { saveTracker } from "../../../foundation/client/save-tracker";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { audioDraft } from "../../../foundation/stores/audio-draft";
import { interviews } from "../../../foundation/stores/interviews";
import { profileDrafts } from "../../../foundation/stores/profile-drafts";
import { scriptStore } from "../../../features/teleprompter/script-store";
import { hasUnsavedDrafts } from "./close-guard";

const savedShownMs = 5_000;

export function SaveIndicator() {
  const t = useTranslator();
  const { pending, failed, savedAt } = useStore(saveTracker, (s) => s);
  // Redraw on draft changes; the test itself lives with the guard.
  useStore(audioDraft, (s) => s.draft);
  useStore(profileDrafts, (s) => s.drafts);
  useStore(interviews, (s) => s.planDrafts);
  useStore(interviews, (s) => s.companyDrafts);
  useStore(scriptStore, (s) => s.drafts);
  const [acknowledged, setAcknowledged] = useState(0);

  useEffect(() => {
    if (savedAt === 0) return;
    const timer = setTimeout(() => setAcknowledged(savedAt), savedShownMs);
    return () => clearTimeout(timer);
  }, [savedAt]);

  let content = null;
  if (pending > 0) content = <><LoaderCircle size={13} className="spin" aria-hidden="true" />{t("Menyimpan…")}</>;
  else if (failed.length > 0) content = <><CircleAlert size={13} aria-hidden="true" /><span className="save-failed">{t("Belum tersimpan")}</span></>;
  else if (hasUnsavedDrafts()) content = <><CircleAlert size={13} aria-hidden="true" />{t("Draft belum disimpan")}</>;
  else if (savedAt > acknowledged) content = <><CircleCheck size={13} aria-hidden="true" />{t("Tersimpan")}</>;

  return (
    <span className="save-indicator" role="status" aria-live="polite">
      {content}
    </span>
  );
}
