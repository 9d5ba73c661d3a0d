// One voice-follow job of the core per activation: started on the next turn of
// the event loop, its messages and answer ignored once it was stopped.
import { Channel } from "../../foundation/client/channel";
import { teleprompterVoiceFollow, teleprompterVoiceStop } from "../../foundation/client/commands";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";

export type VoiceStatus = "idle" | "opening" | "listening";

export interface VoiceFollowEvents {
  status: (status: VoiceStatus) => void;
  heard: (text: string) => void;
  /** The job ended by itself: no error when it stopped cleanly. */
  ended: (error: string) => void;
}

/** Starts a job; the returned function stops it. */
export function startVoiceFollow(events: VoiceFollowEvents): () => void {
  const id = crypto.randomUUID();
  let stopped = false;
  let called = false;
  const timer = setTimeout(() => {
    if (stopped) return;
    called = true;
    const channel = new Channel<string | null>();
    channel.onmessage = (message) => {
      if (stopped) return;
      if (message === null) events.status("listening");
      else events.heard(message);
    };
    events.status("opening");
    teleprompterVoiceFollow(id, channel).then(
      () => !stopped && events.ended(""),
      (failure) => !stopped && events.ended(scrubbedErrorText(failure)),
    );
  }, 0);
  return () => {
    stopped = true;
    clearTimeout(timer);
    if (called) teleprompterVoiceStop(id).catch(() => {});
  };
}
