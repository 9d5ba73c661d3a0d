// The quick settings' teleprompter rows: the scrolling speed and play or stop.
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { setTeleprompterConfig, uiPreferences } from "../../foundation/stores/ui-preferences";

export function TeleprompterQuickControls() {
  const t = useTranslator();
  const config = useStore(uiPreferences, (p) => p.teleprompterConfig);
  return (
    <>
      <label className="quick-row">
        <span>{t("Kecepatan gulir")}</span>
        <input type="range" min={1} max={5} step={1} value={config.scrollSpeed}
          onChange={(event) => setTeleprompterConfig({ scrollSpeed: Number(event.target.value) })} />
        <span>{config.scrollSpeed}x</span>
      </label>
      <button type="button" className="chip" disabled={config.text.trim() === ""}
        onClick={() => setTeleprompterConfig({ isAutoScroll: !config.isAutoScroll })}>
        {config.isAutoScroll ? t("Hentikan gulir") : t("Putar teks")}
      </button>
    </>
  );
}
