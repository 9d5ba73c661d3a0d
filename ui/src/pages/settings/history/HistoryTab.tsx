// The history tab: stored sessions searched page by page beside the selected
// session, its conversation, meeting board, AI update and profile review; and
// the open follow-ups.
import { useEffect, useRef, useState } from "react";
import { listen } from "../../../foundation/client/events";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig } from "../../../foundation/stores/assistant-config";
import { loadInterviews } from "../../../foundation/stores/interviews";
import { loadProfiles } from "../../../foundation/stores/profiles";
import { sessionSelection } from "../notifications/notifications";
import { FollowUps } from "./FollowUps";
import { createHistorySelection, HistorySelectionContext, refreshHistory } from "./history-selection";
import { SessionList } from "./SessionList";
import "./history.css";

export function HistoryTab() {
  const t = useTranslator();
  const configuredProfile = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  // A session another page asked to show (an interrupted one) is selected
  // once, over every profile.
  const [asked] = useState(() => sessionSelection.getState().selected);
  const [store] = useState(() => createHistorySelection(asked, asked ? "" : configuredProfile));
  const view = useStore(store, (s) => s.view);
  const followedProfile = useRef(configuredProfile);
  useEffect(() => {
    if (followedProfile.current === configuredProfile) return;
    followedProfile.current = configuredProfile;
    store.setState({ profileFilter: configuredProfile, openedSession: null });
  }, [configuredProfile, store]);
  useEffect(() => {
    if (asked) sessionSelection.setState({ selected: null });
  }, [asked]);
  useEffect(() => {
    void loadProfiles().catch(() => {});
    void loadInterviews().catch(() => {});
    const off = listen("history-changed", () => refreshHistory(store));
    return () => { off.then((stop) => stop()).catch(() => {}); };
  }, [store]);
  return (
    <HistorySelectionContext.Provider value={store}>
      <div className="history-view" data-guide="history">
        <div className="segmented" role="group" aria-label={t("Tampilan riwayat")}>
          <button type="button" aria-pressed={view === "sessions"} onClick={() => store.setState({ view: "sessions" })}>{t("Sesi")}</button>
          <button type="button" aria-pressed={view === "followUps"} onClick={() => store.setState({ view: "followUps" })}>{t("Tindak lanjut rapat")}</button>
        </div>
        {view === "sessions" ? <SessionList /> : <FollowUps />}
      </div>
    </HistorySelectionContext.Provider>
  );
}
