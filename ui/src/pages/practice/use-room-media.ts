// What the room shows and plays beside the run: the interviewer's voice and
// figure, the microphone level, the captions and the camera preview.
import { useEffect, useRef, useState } from "react";
import type { VoiceKind } from "./RoomView";
import type { VoiceChoice } from "./SetupView";
import type { PortraitVariant } from "./voice-choice";

export function useRoomMedia(managed: boolean, inRoom: boolean) {
  const [voice, setVoice] = useState<VoiceChoice>(managed ? "windows" : "online");
  const [speaking, setSpeaking] = useState(false);
  const [voiceKind, setVoiceKind] = useState<VoiceKind>(null);
  const [variant, setVariant] = useState<PortraitVariant>("neutral");
  const [level, setLevel] = useState(0);
  const [captions, setCaptions] = useState(false);
  const [camera, setCamera] = useState(false);
  const [cameraFailed, setCameraFailed] = useState(false);
  const videoRef = useRef<HTMLVideoElement>(null);

  // The camera runs only in the room, video only.
  useEffect(() => {
    if (!camera || !inRoom) return;
    let stream: MediaStream | null = null;
    let gone = false;
    if (!navigator.mediaDevices) {
      setCameraFailed(true);
      return;
    }
    navigator.mediaDevices
      .getUserMedia({ video: true, audio: false })
      .then((s) => {
        stream = s;
        if (gone) s.getTracks().forEach((track) => track.stop());
        else if (videoRef.current) videoRef.current.srcObject = s;
        setCameraFailed(false);
      })
      .catch(() => setCameraFailed(true));
    return () => {
      gone = true;
      stream?.getTracks().forEach((track) => track.stop());
    };
  }, [camera, inRoom]);

  return {
    voice, setVoice, speaking, setSpeaking, voiceKind, setVoiceKind, variant, setVariant, level, setLevel,
    captions, toggleCaptions: () => setCaptions((on) => !on), camera, setCamera, toggleCamera: () => setCamera((on) => !on),
    cameraFailed, videoRef,
  };
}
