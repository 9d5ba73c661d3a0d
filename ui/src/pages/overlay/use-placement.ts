// Places the overlay at start and keeps its place and size in step with the
// user's moves and resizes, for as long as the page lives.
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { setWindowMode } from "../../foundation/client/commands";
import { listen } from "../../foundation/client/events";
import { currentWindow } from "../../foundation/client/window";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { setGenerationError } from "../../foundation/stores/live-session";
import { setIsCompactTicker, setOverlayHeight, setOverlayWidth, uiPreferences } from "../../foundation/stores/ui-preferences";
import { logicalArea, monitorName, placeOn, readPosition, rememberPosition, storableResize, wantedSize } from "./placement";

const showFailure = (failure: unknown) => setGenerationError(scrubbedErrorText(failure));

export function usePlacement(): void {
  useEffect(() => {
    if (!insideDesktop()) return;
    const win = currentWindow();
    let closed = false;
    let name = "primary";
    let settingSize = false;
    // The user's own resize is stored without setting the size again.
    let storingResize = false;
    const stops: Array<() => void> = [];
    const keep = (stop: Promise<() => void>) =>
      stop.then((f) => (closed ? f() : stops.push(f)), () => {});

    const applySize = async () => {
      const size = wantedSize(uiPreferences.getState());
      if (!size) return;
      settingSize = true;
      try {
        await win.setSize(size);
      } catch (failure) {
        showFailure(failure);
      } finally {
        settingSize = false;
      }
    };

    const rememberCurrent = async () => {
      const [monitor, outer, scale] = await Promise.all([win.currentMonitor(), win.outerPosition(), win.scaleFactor()]);
      if (monitor) name = monitorName(monitor);
      rememberPosition(name, { x: outer.x / scale, y: outer.y / scale });
    };

    const start = async () => {
      const prefs = uiPreferences.getState();
      await setWindowMode({ bgOpacity: prefs.bgOpacity });
      const monitor = await win.currentMonitor();
      if (monitor) {
        name = monitorName(monitor);
        const size = { width: prefs.overlayWidth, height: prefs.overlayHeight };
        await win.setPosition(placeOn(logicalArea(monitor), size, readPosition(name)));
      }
      await applySize();
    };

    void start()
      .catch(showFailure)
      .finally(() => {
        if (closed) return;
        keep(win.onMoved(async (position) => {
          if (uiPreferences.getState().isOverlayDocked) return;
          try {
            const [scale, outer] = await Promise.all([win.scaleFactor(), win.outerPosition()]);
            // Only a move that has come to rest, and never the dock's own.
            if (outer.x !== position.x || outer.y !== position.y || uiPreferences.getState().isOverlayDocked) return;
            rememberPosition(name, { x: position.x / scale, y: position.y / scale });
          } catch {
            // A window that cannot tell its place keeps the last remembered one.
          }
        }));
        keep(win.onResized(async (size) => {
          if (settingSize) return;
          try {
            const scale = await win.scaleFactor();
            const stored = storableResize(size, scale, uiPreferences.getState(), settingSize);
            if (!stored) return;
            storingResize = true;
            setOverlayWidth(stored.width);
            setOverlayHeight(stored.height);
            storingResize = false;
          } catch {
            // Keep the stored size.
          }
        }));
      });

    keep(listen("overlay-layout-reset", () => {
      setOverlayWidth(680);
      setOverlayHeight(360);
      setIsCompactTicker(false);
      void rememberCurrent().catch(() => {});
    }));

    stops.push(uiPreferences.subscribe((state, previous) => {
      const changed =
        state.overlayWidth !== previous.overlayWidth || state.overlayHeight !== previous.overlayHeight ||
        state.isCompactTicker !== previous.isCompactTicker;
      if (changed && !storingResize) void applySize();
    }));

    return () => {
      closed = true;
      for (const stop of stops) stop();
    };
  }, []);
}
