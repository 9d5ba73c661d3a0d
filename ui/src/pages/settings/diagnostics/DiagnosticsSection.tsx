// The AI usage panel and the capture-protection self-test.
import { LoaderCircle, ScanEye } from "lucide-react";
import { useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { stealthSelfTest } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { setStealthWarning } from "../../../foundation/stores/live-session";
import { SectionHeader, SectionNotice } from "../frame/SectionHeader";
import { UsagePanel } from "../../../features/session-panels/UsagePanel";
import { platformText } from "../../../foundation/platform/platform-words";

export function DiagnosticsSection() {
  const t = useTranslator();
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<{ passed: boolean; details: string } | null>(null);

  async function run(): Promise<void> {
    setTesting(true);
    setResult(null);
    try {
      const answer = await stealthSelfTest();
      const passed = answer.passed === true;
      const details = typeof answer.details === "string" ? answer.details : "";
      setResult({ passed, details });
      setStealthWarning(passed ? null : details);
    } catch (e) {
      setResult({ passed: false, details: scrubbedErrorText(e) });
    } finally {
      setTesting(false);
    }
  }

  return (
    <section className="settings-section" data-guide="diagnostics">
      <SectionHeader eyebrow="DIAGNOSTIK" title="Periksa sebelum percakapan." text="Verifikasi perlindungan tangkapan layar pada perangkat ini." />
      <div className="panel">
        <h3>{t("Pemakaian AI")}</h3>
        <UsagePanel />
      </div>
      <div className="panel">
        <h3>{t("Uji perlindungan layar")}</h3>
        <p className="setting-hint">{t(platformText("selfTestHint"))}</p>
        <button type="button" className="button button-secondary" disabled={testing || !insideDesktop()} onClick={() => void run()}>
          {testing ? <LoaderCircle size={15} className="spin" aria-hidden="true" /> : <ScanEye size={15} aria-hidden="true" />}
          {testing ? t("Menguji…") : t("Jalankan pengujian")}
        </button>
        {result && (result.passed ? <SectionNotice success={t(result.details)} /> : <SectionNotice error={t(result.details)} />)}
        <p className="setting-hint">{t("Perlindungan ini berlaku untuk tangkapan layar standar. Kamera eksternal dan perangkat capture fisik tetap dapat melihat layar.")}</p>
      </div>
    </section>
  );
}
