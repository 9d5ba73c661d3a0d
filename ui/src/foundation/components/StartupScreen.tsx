// Shown while a page loads its settings, and with a retry when that failed.
import { pick, useLocale } from "../i18n/use-locale";

export function StartupScreen({ error, onRetry }: { error?: string | null; onRetry: () => void }) {
  const { locale } = useLocale();
  const failed = Boolean(error);
  return (
    <div
      className={`boot-screen app-loading${failed ? " boot-failed" : ""}`}
      role={failed ? "alert" : "status"}
      aria-label={failed ? pick(locale, "Parlune belum terbuka", "Parlune could not start") : pick(locale, "Memuat Parlune", "Loading Parlune")}
    >
      <div className="boot-mark">
        <img src="/brand/parlune.svg" width={42} height={42} alt="" />
        <span className="boot-orbit" aria-hidden="true" />
      </div>
      <div className="boot-name">Parlune</div>
      {failed ? (
        <>
          <p className="boot-line">{pick(locale, "Pengaturan belum berhasil dimuat.", "Settings could not be loaded.")}</p>
          <p className="boot-error">{error}</p>
          <button type="button" className="button button-primary" onClick={onRetry}>
            {pick(locale, "Coba lagi", "Retry")}
          </button>
        </>
      ) : (
        <div className="boot-progress" aria-hidden="true">
          <span />
        </div>
      )}
    </div>
  );
}
