// The overlay page.
import { mount } from "../../foundation/mount";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { listen } from "../../foundation/client/events";
import { loadAssistantConfig } from "../../foundation/stores/assistant-config";
import { usePageBoot } from "../../foundation/use-page-boot";
import { StartupScreen } from "../../foundation/components";
import { usePageEvents } from "../page-events/use-page-events";
import { loadAccount, loadInterviews, loadPreferences } from "../../foundation/stores";
import { installPageTexts } from "../dictionary";
import { useEffect } from "react";
import { OverlayFrame } from "./Frame";
import { reloadHotkeys } from "./hotkeys";
import { usePlacement } from "./use-placement";
import "./overlay.css";

installPageTexts();

const boot = () => Promise.all([loadAssistantConfig(), loadAccount()]);

function useHotkeyMap(): void {
  useEffect(() => {
    if (!insideDesktop()) return;
    void reloadHotkeys();
    const stop = listen("hotkeys-changed", () => void reloadHotkeys());
    const onFocus = () => void reloadHotkeys();
    window.addEventListener("focus", onFocus);
    return () => {
      window.removeEventListener("focus", onFocus);
      stop.then((f) => f(), () => {});
    };
  }, []);
}

function OverlayPage() {
  const { ready, error, retry } = usePageBoot(boot);
  usePageEvents();
  usePlacement();
  useHotkeyMap();
  useEffect(() => {
    if (!insideDesktop()) return;
    // The toolbar reads the plans and the stored keys; without them it offers less.
    loadInterviews().catch(() => {});
    loadPreferences().catch(() => {});
  }, []);
  if (!ready && insideDesktop()) return <StartupScreen error={error} onRetry={retry} />;
  return <OverlayFrame />;
}

mount(<OverlayPage />);
