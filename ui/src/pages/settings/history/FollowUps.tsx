// The history's open meeting follow-ups.
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { meetingActionComplete, meetingOpenActions } from "../../../foundation/client/commands";
import type { OpenMeetingAction } from "../../../foundation/client/records";
import { Notice } from "../../../foundation/controls/notice/Notice";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useHistorySelection, useSelection } from "./history-selection";
import { ProfileFilter } from "./ProfileFilter";

/** The open follow-ups of meetings, each leading back to its meeting. */
export function FollowUps() {
  const store = useHistorySelection();
  const refresh = useSelection((s) => s.refresh);
  const profileFilter = useSelection((s) => s.profileFilter);
  const t = useTranslator();
  const [actions, setActions] = useState<OpenMeetingAction[] | null>(null);
  const [error, setError] = useState("");
  const [completing, setCompleting] = useState(false);
  useEffect(() => {
    if (!insideDesktop()) return;
    let current = true;
    setActions(null);
    meetingOpenActions(profileFilter || null).then(
      (list) => { if (current) setActions(list); },
      (failure: unknown) => { if (current) { setActions([]); setError(scrubbedErrorText(failure)); } },
    );
    return () => { current = false; };
  }, [refresh, profileFilter]);
  const complete = (action: OpenMeetingAction) => {
    setCompleting(true);
    meetingActionComplete(action.item.id, action.item.sessionId).then(
      () => setActions((list) => (list ?? []).filter((a) => a.item.id !== action.item.id)),
      (failure: unknown) => setError(scrubbedErrorText(failure)),
    ).finally(() => setCompleting(false));
  };
  return (
    <section className="follow-ups">
      <div className="follow-up-filter">
        <ProfileFilter label={t("Filter profil")} value={profileFilter} onChange={(id) => store.setState({ profileFilter: id })} />
      </div>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {actions === null ? (
        <p className="loading">{t("Memuat tindak lanjut…")}</p>
      ) : actions.length === 0 ? (
        <p className="empty">{t("Belum ada tindak lanjut terbuka.")}</p>
      ) : actions.map((action) => (
        <article key={action.item.id} className="follow-up">
          <p className="item-text">{action.item.text}</p>
          <p className="item-meta">{[action.session.title, action.item.owner, action.item.dueDate].filter((part) => part !== "").join(" | ")}</p>
          <button type="button" className="button button-secondary"
            onClick={() => store.setState({
              openedSession: {
                entry: { session: action.session, profileName: "", companyName: "", mode: "meeting", bookmarkCount: 0 },
                turn: action.item.references[0] ?? null,
              },
              selected: action.session.id,
              view: "sessions",
            })}>{t("Rapat asal")}</button>
          <button type="button" className="button button-primary" disabled={completing} onClick={() => complete(action)}>{t("Selesai")}</button>
        </article>
      ))}
    </section>
  );
}
