// The start screen: the next interview to prepare, the summary cards, recorded
// session time, the breakdown by profile, the agenda and shortcuts.
import { CalendarDays, KeyRound, Play, RefreshCw, User, UserRound } from "lucide-react";
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { markBootStep } from "../../../foundation/boot-marks";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { getWindowMode, sessionList } from "../../../foundation/client/commands";
import { unlessNotOffered } from "../../../foundation/client/not-offered";
import type { InterviewPlan } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { countText } from "../../../foundation/i18n/plural";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing, setWindowModes } from "../../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../../foundation/stores/profiles";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { account, editPlan, interviews, loadAccount, loadInterviews, loadPreferences, newInterviewPlan, preferences } from "../../../foundation/stores";
import { tabOffered } from "../frame/navigation";
import type { TabId } from "../frame/tabs";
import { ActivityChart } from "./ActivityChart";
import { activityOf, minutesText, percentOf, type SessionRow } from "./activity";
import { StealthPrompt } from "./StealthPrompt";
import { Notice } from "../../../foundation/controls/notice/Notice";

const interviewLike = (plan: InterviewPlan) => !plan.sessionMode || plan.sessionMode === "interview" || plan.sessionMode === "technical";

function openPlan(plan: InterviewPlan, preparation: boolean): void {
  const draft = interviews.getState().planDrafts[plan.id];
  editPlan(draft ? draft.value : plan, draft?.dirty ?? false);
  interviews.setState({ section: "plans", editingPlanId: plan.id, planPreparationId: preparation ? plan.id : null });
  setActiveSettingsTab("interviews");
}

function Card({ icon, label, value, tone, detail, to }: { icon: ReactNode; label: string; value: string; tone?: string; detail?: string; to: TabId }) {
  return (
    <button type="button" className="dashboard-figure" onClick={() => setActiveSettingsTab(to)}>
      {icon}
      <span className="dashboard-label">{label}</span>
      <span className={`dashboard-value${tone ? ` tone-${tone}` : ""}`}>{value}</span>
      {detail && <span className="dashboard-detail">{detail}</span>}
    </button>
  );
}

export function Dashboard() {
  markBootStep("dashboard-render");
  const t = useTranslator();
  const { locale } = useLocale();
  const config = useStore(assistantConfig, (s) => s.config);
  const managed = isManagedAccess(config);
  const signedIn = useStore(account, (s) => s.status?.signedIn === true);
  const accountError = useStore(account, (s) => s.error);
  const keys = useStore(preferences, (s) => s.keys);
  const profileList = useStore(profiles, (s) => s.profiles);
  const plans = useStore(interviews, (s) => s.plans);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const finalizing = useStore(liveSession, sessionFinalizing);
  const [loading, setLoading] = useState(insideDesktop());
  const [error, setError] = useState("");
  const [now, setNow] = useState(Date.now);
  const [revision, setRevision] = useState(0);
  const [range, setRange] = useState<7 | 30>(7);
  const [rows, setRows] = useState<SessionRow[]>([]);
  const [chart, setChart] = useState<{ loading: boolean; error: string }>({ loading: insideDesktop(), error: "" });

  // The first load shares the chart's first fetch; each refresh fetches the chart anew.
  const refresh = useCallback((again: boolean) => {
    if (!insideDesktop()) return;
    setLoading(true);
    setError("");
    const loads = [loadAccount(), loadPreferences(), loadProfiles(), loadInterviews(), getWindowMode().then(setWindowModes)];
    Promise.allSettled(loads).then((results) => {
      const failure = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
      if (failure) setError(scrubbedErrorText(failure.reason));
      setNow(Date.now());
      if (again) setRevision((r) => r + 1);
      setLoading(false);
    });
  }, []);

  useEffect(() => refresh(false), [refresh]);

  useEffect(() => {
    if (!insideDesktop()) return;
    let current = true;
    setChart({ loading: true, error: "" });
    unlessNotOffered("session_list", sessionList(null), []).then(
      (list) => {
        if (!current) return;
        setRows(list);
        setNow(Date.now());
        setChart({ loading: false, error: "" });
      },
      (e: unknown) => current && setChart({ loading: false, error: scrubbedErrorText(e) }),
    );
    return () => {
      current = false;
    };
  }, [revision]);

  const activity = useMemo(() => activityOf(rows, now, range, config.profileId), [rows, now, range, config.profileId]);
  const relevant = plans
    .filter((p) => (!config.profileId || p.profileId === config.profileId) && p.status !== "completed" && p.status !== "cancelled")
    .sort((a, b) => (a.scheduledAt ?? Infinity) - (b.scheduledAt ?? Infinity));
  const upcoming = relevant.filter((p) => p.status === "scheduled" && p.scheduledAt !== null && p.scheduledAt >= now);
  const next = relevant.find((p) => interviewLike(p) && (p.scheduledAt === null || p.scheduledAt >= now));
  const activeProfile = profileList.find((p) => p.id === config.profileId);
  const offered = (tab: TabId) => tabOffered(tab, config);
  const activeDays = activity.days.filter((d) => d.sessions > 0).length;
  const byProfile = [...activity.minutesByProfile].filter(([, m]) => m > 0).sort((a, b) => b[1] - a[1]).slice(0, 6);
  const profileName = (id: string) => (id === "" ? t("Tanpa profil") : profileList.find((p) => p.id === id)?.name ?? t("Profil tidak tersedia"));
  const quick = (["audio", "teleprompter", "history"] as const).filter(offered);
  const quickLabel = { audio: "Periksa sumber audio", teleprompter: "Buka naskah tersimpan", history: "Tinjau riwayat sesi" };
  const profileCount = profileList.length;
  const profileCountText = countText(locale, profileCount, { id: "profil tersimpan", one: "saved profile", other: "saved profiles" });

  return (
    <div className="dashboard">
      <StealthPrompt />
      {offered("interviews") && (
        <section className="panel dashboard-next">
          <div>
            <p className="section-eyebrow">{t("Persiapan wawancara")}</p>
            <h2>
              {loading ? t("Memuat agenda…") : next ? next.title || next.position || t("Rencana wawancara")
                : t("Simpan lowongan, naskah perkenalan, dan pertanyaan di satu rencana.")}
            </h2>
          </div>
          <div className="button-row">
            <button type="button" className="button button-primary" disabled={loading} onClick={() => {
              if (next) openPlan(next, true);
              else openPlan(newInterviewPlan(config.profileId ?? "", activeProfile?.jobTitle ?? ""), false);
            }}>
              {next ? t("Lanjutkan persiapan") : t("Buat rencana wawancara")}
            </button>
            {offered("workspace") && (
              <button type="button" className="button button-secondary" disabled={loading} onClick={() => setActiveSettingsTab("workspace")}>
                {running ? t("Buka sesi aktif") : t("Mulai sesi")}
              </button>
            )}
          </div>
        </section>
      )}
      <div className="dashboard-toolbar">
        <button type="button" className="button button-quiet" disabled={loading || !insideDesktop()} onClick={() => refresh(true)}>
          <RefreshCw size={14} className={loading ? "spin" : undefined} aria-hidden="true" />
          {t("Perbarui ringkasan")}
        </button>
      </div>
      <div className="panel dashboard-summary">
        {offered("account") && (
          <Card icon={<User size={16} aria-hidden="true" />} label={t("Akun")} value={signedIn ? t("Sudah masuk") : t("Belum masuk")}
            detail={managed ? t("Buka akun") : t("Opsional")} to="account" />
        )}
        {managed ? (
          offered("interviews") && (
            <Card icon={<CalendarDays size={16} aria-hidden="true" />} label={t("Jadwal mendatang")} value={String(upcoming.length)}
              detail={t("Sesi terjadwal")} to="interviews" />
          )
        ) : (
          offered("providers") && (
            <Card icon={<KeyRound size={16} aria-hidden="true" />} label={t("Koneksi AI")}
              value={keys.filter((k) => k.hasKey).length > 0 ? String(keys.filter((k) => k.hasKey).length) : t("Belum diatur")}
              tone={keys.some((k) => k.hasKey) ? "success" : "warning"}
              detail={keys.some((k) => k.hasKey) ? t("Key tersimpan") : t("Buka pengaturan AI")} to="providers" />
          )
        )}
        {offered("profile") && (
          <Card icon={<UserRound size={16} aria-hidden="true" />} label={t("Profil aktif")} value={activeProfile?.name ?? t("Tanpa profil")}
            detail={[profileCountText, activeProfile?.jobTitle].filter(Boolean).join(" | ")} to="profile" />
        )}
        {offered("workspace") && (
          <Card icon={<Play size={16} aria-hidden="true" />} label={t("Sesi")}
            value={finalizing ? t("Menyelesaikan sesi") : running ? t("Sedang berjalan") : t("Belum dimulai")}
            tone={finalizing ? "warning" : running ? "active" : undefined} detail={t("Buka persiapan sesi")} to="workspace" />
        )}
      </div>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      <div className="activity-charts">
        <section className="panel" aria-label={t("Aktivitas sesi")}>
          <div className="activity-header">
            <h3>{t("Aktivitas sesi")}</h3>
            {!chart.loading && !chart.error && (
              <span className="activity-totals">
                {t("Menit tercatat")}: {minutesText(activity.minutes, locale)} | {t("Sesi tersimpan")}: {activity.sessions}
              </span>
            )}
            <div className="range-toggle" role="group" aria-label={t("Rentang waktu")}>
              {([7, 30] as const).map((days) => (
                <button key={days} type="button" aria-pressed={range === days} onClick={() => setRange(days)}>{`${days} ${t("hari")}`}</button>
              ))}
            </div>
          </div>
          {chart.loading ? <p className="setting-hint">{t("Memuat aktivitas…")}</p>
            : chart.error ? <p className="notice notice-error" role="alert">{chart.error}</p>
            : activity.sessions === 0 ? <p className="setting-hint">{t("Grafik muncul setelah sesi tersimpan.")}</p>
            : (
              <>
                <ActivityChart key={range} days={activity.days} />
                <p className="setting-hint">{t("Durasi sesi termasuk jeda.")}</p>
              </>
            )}
        </section>
        <section className="panel" aria-label={t("Rincian aktivitas")}>
          <h3>{t("Rincian aktivitas")}</h3>
          {chart.loading ? <p className="setting-hint">{t("Memuat rincian…")}</p>
            : chart.error ? <p className="setting-hint">{t("Rincian belum bisa ditampilkan.")}</p>
            : (
              <>
                <div className="active-days">
                  <svg viewBox="0 0 36 36" className="days-ring" aria-hidden="true">
                    <circle cx="18" cy="18" r="15.9" className="ring-track" />
                    <circle cx="18" cy="18" r="15.9" className="ring-value" strokeDasharray={`${percentOf(activeDays, range)} 100`} />
                  </svg>
                  <span>
                    {t("Hari aktif")}: {locale === "id-ID" ? `${activeDays} dari ${range} hari` : `${activeDays} of ${range} days`}
                  </span>
                </div>
                <h4>{t("Durasi per profil")}</h4>
                {byProfile.length === 0 ? <p className="setting-hint">{t("Belum ada durasi sesi tersimpan.")}</p> : (
                  <ul className="profile-bars">
                    {byProfile.map(([id, minutes]) => (
                      <li key={id}>
                        <span>{profileName(id)}</span>
                        <span>{minutesText(minutes, locale)} {t("mnt")}</span>
                        <span className="profile-bar" style={{ width: `${percentOf(minutes, activity.minutes)}%` }} />
                      </li>
                    ))}
                  </ul>
                )}
                <p className="setting-hint">{config.profileId ? t("Mengikuti profil aktif.") : t("Semua profil.")}</p>
              </>
            )}
        </section>
      </div>
      {offered("interviews") && (
        <section className="panel">
          <div className="activity-header">
            <h3>{t("Jadwal berikutnya")}</h3>
            <button type="button" className="button button-quiet" onClick={() => setActiveSettingsTab("interviews")}>{t("Buka agenda")}</button>
          </div>
          {upcoming.length === 0 ? <p className="setting-hint">{t("Belum ada sesi terjadwal.")}</p> : upcoming.slice(0, 3).map((plan) => (
            <button key={plan.id} type="button" className="agenda-item" onClick={() => openPlan(plan, false)}>
              <span>{new Date(plan.scheduledAt ?? 0).toLocaleString(locale, { dateStyle: "medium", timeStyle: "short", timeZone: plan.timeZone || undefined })}</span>
              <strong>{plan.title}</strong>
              <span>{plan.position || t("Rencana sesi")} | {plan.durationMinutes} {t("mnt")}</span>
            </button>
          ))}
        </section>
      )}
      {quick.length > 0 && (
        <section className="panel">
          <h3>{t("Akses cepat")}</h3>
          <div className="button-row">
            {quick.map((tab) => (
              <button key={tab} type="button" className="button button-secondary" onClick={() => setActiveSettingsTab(tab)}>{t(quickLabel[tab])}</button>
            ))}
          </div>
        </section>
      )}
      {accountError && <Notice className="notice notice-error" role="alert">{accountError}</Notice>}
    </div>
  );
}
