// The guide tab: the tours by group and search, with a way back into an open tour.
import { Layers, Search } from "lucide-react";
import { useState } from "react";
import type { AssistantMode } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { localeStore } from "../../../foundation/i18n/locale-store";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { guide, openCurrentStep, startAndOpen } from "../../../features/guide/guide-store";
import { tourGroups, tours, type GuideTour, type TourGroup } from "../../../features/guide/tours";
import { modeIcons } from "../../../features/session-options/mode-icons";
import { Notice } from "../../../foundation/controls/notice/Notice";

const ignore = () => {};

/** The tours offered, filtered by group and by the search over title and description as shown. */
export function listedTours(filter: TourGroup | "Semua", search: string, managed: boolean, t: (text: string) => string, locale: string): GuideTour[] {
  const needle = search.trim().toLocaleLowerCase(locale);
  return tours.filter((tour) => !(managed && tour.id === "connections")
    && (filter === "Semua" || tour.group === filter)
    && `${t(tour.title)} ${t(tour.description)}`.toLocaleLowerCase(locale).includes(needle));
}

export function GuideTab() {
  const t = useTranslator();
  const locale = useStore(localeStore, (s) => s.locale);
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  const state = useStore(guide, (s) => s);
  const sessionRuns = useStore(liveSession, sessionBusy);
  const [filter, setFilter] = useState<TourGroup | "Semua">("Semua");
  const [search, setSearch] = useState("");
  const shown = listedTours(filter, search, managed, t, locale);
  const disabled = sessionRuns || state.busy || !state.loaded;

  return (
    <section className="settings-section guide-tab">
      <div className="panel">
        <label className="search-field">
          <Search size={14} aria-hidden="true" />
          <input type="search" aria-label={t("Cari panduan fitur")} placeholder={t("Cari fitur…")} value={search}
            onChange={(e) => setSearch(e.target.value)} />
        </label>
        <div className="guide-filters" role="group" aria-label={t("Kelompok panduan")}>
          {(["Semua", ...tourGroups] as const).map((group) => (
            <button key={group} type="button" className={`chip${filter === group ? " is-active" : ""}`} aria-pressed={filter === group}
              onClick={() => setFilter(group)}>{t(group)}</button>
          ))}
        </div>
      </div>
      {sessionRuns && <p className="notice" role="status">{t("Akhiri sesi untuk memulai tur persiapan.")}</p>}
      {state.error && <Notice className="notice notice-error" role="alert">{state.error}</Notice>}
      {state.progress.tourId !== null && (
        <div className="panel launcher-bar">
          <span>{t("Tur sedang terbuka")}</span>
          <span className="topbar-spacer" />
          <button type="button" className="button button-secondary" disabled={state.busy} onClick={() => void openCurrentStep()}>{t("Lanjutkan tur")}</button>
        </div>
      )}
      {shown.length === 0 ? (
        <p className="setting-hint">{t("Panduan tidak ditemukan. Coba nama fitur lain.")}</p>
      ) : (
        <div className="guide-cards">
          {shown.map((tour) => {
            const Icon = modeIcons[tour.id as AssistantMode] ?? Layers;
            return (
              <button key={tour.id} type="button" className="guide-card" data-tour={tour.id} disabled={disabled}
                onClick={() => void startAndOpen(tour.id).catch(ignore)}>
                <span className="guide-card-head">
                  <Icon size={16} aria-hidden="true" />
                  <span className="guide-card-title">{t(tour.title)}</span>
                  {state.viewed.includes(tour.id) && <span className="guide-card-viewed">{t("Tur dilihat")}</span>}
                </span>
                <span className="setting-hint">{t(tour.description)}</span>
                <span className="guide-card-meta">
                  <span>{locale === "en-US" && tour.steps.length === 1 ? "1 step" : `${tour.steps.length} ${t("langkah")}`}</span>
                  <span>{t("Mulai tur")}</span>
                </span>
              </button>
            );
          })}
        </div>
      )}
      <p className="setting-hint">{t("Tur tidak memulai rekaman, mengambil layar, atau meminta AI.")}</p>
    </section>
  );
}
