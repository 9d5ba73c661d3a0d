// The output and microphone devices, a capture test and the level meters.
// Unsaved choices live in the audio draft so they survive closing the panel.
import { RefreshCw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { listAudioDevices, preferencesGet, testAudioCapture } from "../../foundation/client/commands";
import type { AppEvents } from "../../foundation/client/app-events";
import { useAppEvent } from "../../foundation/client/use-app-event";
import type { AppPreferences } from "../../foundation/client/records";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { Switch } from "../../foundation/components";
import type { SavePendingHandle } from "../../foundation/components/save-pending";
import { audioDraft, flushAudioDraft, keepAudioDraft, type AudioDraft } from "../../foundation/stores/audio-draft";
import { useBusyAction } from "../../foundation/use-busy-action";
import "./session-panels.css";
import { platformText } from "../../foundation/platform/platform-words";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

type Probe = AppEvents["audio-probe"];

export const autoSaveDelayMs = 600;
export const speechLevel = 0.003;

export function AudioPanel({ compact = false, savePending }: { compact?: boolean; savePending?: SavePendingHandle }) {
  const t = useTranslator();
  const desktop = insideDesktop();
  const busy = useStore(liveSession, sessionBusy);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const { micRms, loopbackRms } = useStore(liveSession, (s) => s);
  const draft = useStore(audioDraft, (s) => s.draft);
  const [stored, setStored] = useState<AppPreferences | null>(null);
  const [outputs, setOutputs] = useState<string[]>([]);
  const [inputs, setInputs] = useState<string[]>([]);
  const [loading, setLoading] = useState(false);
  const { busy: saving, error, setError, notice, setNotice, run } = useBusyAction();
  const [testing, setTesting] = useState(false);
  const [probe, setProbe] = useState<Probe | null>(null);
  const failedAutoSave = useRef<string | null>(null);

  const shown: AppPreferences | null = stored && { ...stored, ...draft };
  const changed = draft !== null;

  async function load() {
    if (!desktop) return;
    setLoading(true);
    setError("");
    try {
      const [prefs, loopback, mic] = await Promise.all([preferencesGet(), listAudioDevices("loopback"), listAudioDevices("mic")]);
      setStored(prefs);
      setOutputs(loopback);
      setInputs(mic);
    } catch (e) {
      setError(scrubbedErrorText(e));
    } finally {
      setLoading(false);
    }
  }

  useEffect(() => {
    void load();
  }, []);
  useAppEvent("audio-probe", (payload) => {
    setProbe(payload);
    if (payload.finished) setTesting(false);
  });

  function change(patch: Partial<AudioDraft>) {
    if (!shown) return;
    setNotice("");
    keepAudioDraft({ ...shown, ...patch });
  }

  async function save(automatic: boolean): Promise<boolean> {
    const current = audioDraft.getState().draft;
    if (!shown || !current || busy || saving || testing) return false;
    const saved = await run(async () => {
      await flushAudioDraft();
      setStored(await preferencesGet());
    }, t("Sumber audio disimpan untuk sesi berikutnya."));
    // An automatic save that failed is not tried again for the same draft.
    if (saved) failedAutoSave.current = null;
    else if (automatic) failedAutoSave.current = JSON.stringify(current);
    return saved;
  }

  useEffect(() => {
    if (!savePending) return;
    savePending.current = async () => (saving || testing ? false : audioDraft.getState().draft ? save(false) : true);
    return () => {
      savePending.current = null;
    };
  });

  useEffect(() => {
    if (!changed || busy || saving || testing || !desktop) return;
    if (failedAutoSave.current === JSON.stringify(draft)) return;
    const timer = setTimeout(() => void save(true), autoSaveDelayMs);
    return () => clearTimeout(timer);
  }, [draft, busy, saving, testing]);

  async function test() {
    setTesting(true);
    setProbe(null);
    setError("");
    try {
      setProbe(await testAudioCapture(shown?.loopbackDevice ?? null));
    } catch (e) {
      setError(scrubbedErrorText(e));
    } finally {
      setTesting(false);
    }
  }

  const deviceLocked = loading || saving || testing || busy;
  const tested = !testing && probe?.finished === true;
  const showProbe = testing || (tested && !running);
  const level = showProbe ? (probe?.peakRms ?? 0) : loopbackRms;
  const levelText = testing ? "Menguji…"
    : running ? (loopbackRms >= speechLevel ? "Audio masuk" : "Belum ada audio")
    : tested ? (probe?.detected ? "Tertangkap" : "Tidak terdeteksi")
    : "Saat sesi / tes";

  return (
    <div className="audio-panel" data-guide="audio-devices">
      <div className="quick-row">
        <strong>{t("Perangkat audio")}</strong>
        <button type="button" className="icon-chip" aria-label={t("Muat ulang perangkat")} title={t("Muat ulang perangkat")}
          disabled={loading || saving || testing || changed || !desktop} onClick={() => void load()}>
          <RefreshCw size={12} aria-hidden="true" />
        </button>
      </div>
      <label className="quick-row">
        <span>{t("Speaker atau headset")}</span>
        <Select aria-label={t("Speaker atau headset")} value={shown?.loopbackDevice ?? ""} disabled={deviceLocked || !shown}
          onChange={(e) => change({ loopbackDevice: e.target.value || null })}>
          <option value="">{t(platformText("defaultDevice"))}</option>
          {outputs.map((name) => <option key={name} value={name}>{name}</option>)}
        </Select>
      </label>
      <div className="quick-row">
        <button type="button" className="chip" disabled={testing || saving || loading || !shown || !desktop}
          title={t("Putar audio selama 5 detik. Tes ini tidak memakai AI.")} onClick={() => void test()}>
          {testing ? t("Mendengarkan…") : t("Uji tangkapan")}
        </button>
        {(testing || tested) && (
          <span className="answer-hint" role="status" title={probe?.device}>
            {testing ? t("Putar audio selama tes…")
              : probe?.detected ? t("Audio sistem berhasil tertangkap.")
              : t("Audio belum tertangkap. Samakan perangkat ini dengan output video atau panggilan.")}
          </span>
        )}
      </div>
      <div className="quick-row">
        <span>{t("Level suara")}</span>
        <meter min={0} max={0.25} value={Math.min(0.25, level)} aria-label={t("Level suara")} />
        <span className="answer-hint">{t(levelText)}</span>
      </div>
      <div className="quick-row" title={t("Mentranskripsikan suara Anda. Mikrofon mati secara default.")}>
        <span>{t("Gunakan mikrofon")} <span className="answer-hint">{t(shown?.micEnabled ? "Aktif" : "Opsional | mati")}</span></span>
        <Switch aria-label={t("Aktifkan mikrofon")} checked={shown?.micEnabled ?? false} disabled={busy || saving || testing || !shown}
          onChange={(e) => change({ micEnabled: e.target.checked })} />
      </div>
      {shown?.micEnabled && (
        <>
          <label className="quick-row">
            <span>{t("Mikrofon")}</span>
            <Select aria-label={t("Mikrofon")} value={shown.micDevice ?? ""} disabled={deviceLocked}
              onChange={(e) => change({ micDevice: e.target.value || null })}>
              <option value="">{t(platformText("defaultMicrophone"))}</option>
              {inputs.map((name) => <option key={name} value={name}>{name}</option>)}
            </Select>
          </label>
          <div className="quick-row">
            <span>{t("Level mikrofon")}</span>
            <meter min={0} max={1} value={Math.min(1, micRms)} aria-label={t("Level mikrofon")} />
          </div>
        </>
      )}
      {busy && <p className="answer-hint">{t("Hentikan sesi untuk mengganti.")}</p>}
      <div className="quick-row">
        {changed && <span className="answer-hint">{t("Perubahan belum disimpan")}</span>}
        <button type="button" className="chip is-primary" disabled={!shown || busy || saving || testing || !changed}
          onClick={() => void save(false)}>
          {saving ? "…" : t(compact ? "Simpan" : "Simpan pengaturan audio")}
        </button>
      </div>
      <FormMessage tone={error ? "error" : "hint"}>{error || notice}</FormMessage>
    </div>
  );
}
