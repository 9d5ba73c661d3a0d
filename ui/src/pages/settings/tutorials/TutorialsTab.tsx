// Video tutorials by category; titles and descriptions are outside text and
// render as text only.
import { PlayCircle, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { tutorialOpen, tutorialsList } from "../../../foundation/client/commands";
import { unlessNotOffered } from "../../../foundation/client/not-offered";
import type { TutorialVideo } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig } from "../../../foundation/stores/assistant-config";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { tabOffered } from "../frame/navigation";
import { Notice } from "../../../foundation/controls/notice/Notice";

// "Mulai" names the Start tab elsewhere; here it is a category, so the names sit inline.
const categories = [
  { key: "all", id: "Semua", en: "All" },
  { key: "start", id: "Mulai", en: "Getting started" },
  { key: "interview", id: "Interview", en: "Interview" },
  { key: "meeting", id: "Catat rapat", en: "Meeting notes" },
  { key: "script", id: "Teleprompter", en: "Teleprompter" },
  { key: "technical", id: "Teknis", en: "Technical" },
];

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function TutorialsTab() {
  const t = useTranslator();
  const { locale } = useLocale();
  const config = useStore(assistantConfig, (s) => s.config);
  const [videos, setVideos] = useState<TutorialVideo[]>([]);
  const [category, setCategory] = useState("all");
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState("");
  const [openError, setOpenError] = useState("");

  const load = useCallback(() => {
    if (!insideDesktop()) return;
    setLoading(true);
    setFailure("");
    unlessNotOffered("tutorials_list", tutorialsList(), [])
      .then((list) => setVideos(list), (e: unknown) => setFailure(scrubbedErrorText(e)))
      .finally(() => setLoading(false));
  }, []);
  useEffect(load, [load]);

  const shown = videos.filter((v) => category === "all" || v.category === category);
  const Indonesian = locale === "id-ID";

  return (
    <section className="settings-section">
      <div className="activity-header">
        <div className="range-toggle" role="group" aria-label={t("Kategori video")}>
          {categories.map((c) => (
            <button key={c.key} type="button" aria-pressed={category === c.key} onClick={() => setCategory(c.key)}>{locale === "id-ID" ? t(c.id) : c.en}</button>
          ))}
        </div>
        <button type="button" className="button button-quiet" disabled={loading} onClick={load}>
          <RefreshCw size={14} aria-hidden="true" />
          {t("Muat ulang")}
        </button>
      </div>
      {(failure || openError) && <Notice className="notice notice-error" role="alert">{failure || openError}</Notice>}
      {loading ? <p className="setting-hint">{t("Memuat video…")}</p>
        : failure ? (
          <div className="panel">
            <p>{t("Video belum bisa dimuat")}</p>
            <button type="button" className="button button-secondary" onClick={load}>{t("Coba lagi")}</button>
          </div>
        ) : shown.length === 0 ? (
          <div className="panel">
            <h3>{t("Video tutorial belum tersedia")}</h3>
            <p className="setting-hint">{t("Ikuti langkah persiapan langsung di aplikasi lewat tur fitur.")}</p>
            {tabOffered("guide", config) && (
              <button type="button" className="button button-secondary" onClick={() => setActiveSettingsTab("guide")}>{t("Buka tur fitur")}</button>
            )}
          </div>
        ) : (
          <div className="tutorial-cards">
            {shown.map((video) => (
              <div key={video.id} className="panel tutorial-card">
                <h3><PlayCircle size={16} aria-hidden="true" /> {text(Indonesian ? video.title_id : video.title_en)}</h3>
                <p className="setting-hint">{text(Indonesian ? video.description_id : video.description_en)}</p>
                <span className="setting-hint">{video.locale === "id-ID" ? "Bahasa Indonesia" : "English"}</span>
                <button type="button" className="button button-secondary" onClick={() => {
                  setOpenError("");
                  tutorialOpen(video.id).catch((e: unknown) => setOpenError(scrubbedErrorText(e)));
                }}>{t("Tonton di browser")}</button>
              </div>
            ))}
          </div>
        )}
    </section>
  );
}
