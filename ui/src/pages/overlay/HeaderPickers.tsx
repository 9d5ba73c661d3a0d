// The toolbar's feature and profile pickers: one drop-down open at a time,
// locked while a session runs or finalizes.
import { Check, Layers, User } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { showSettings } from "../../foundation/client/commands";
import type { AssistantMode } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { useEscapeLayer, usePanelPlacement } from "../../features/components";
import { assistantModes, modeEntry } from "../../features/session-options/modes";
import { run } from "./Toolbar";

type Picker = "feature" | "profile";

function Dropdown({ anchor, onClose, children, label }: { anchor: string; onClose: () => void; children: React.ReactNode; label: string }) {
  const panel = useRef<HTMLDivElement>(null);
  usePanelPlacement(panel, true, `[data-picker='${anchor}']`);
  useEscapeLayer(true, "popover", onClose);
  useEffect(() => {
    panel.current?.querySelector<HTMLElement>("button:not(:disabled)")?.focus();
  }, []);
  return (
    <div className="overlay-menu-layer" onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={panel} className="overlay-panel picker-panel" role="dialog" aria-label={label}>
        {children}
      </div>
    </div>
  );
}

export function HeaderPickers() {
  const t = useTranslator();
  const { locale } = useLocale();
  // The settings page's "Profil" tab has a longer English name; this one is plain.
  const profileWord = pick(locale, "Profil", "Profile");
  const config = useStore(assistantConfig, (s) => s.config);
  const list = useStore(profiles, (s) => s.profiles);
  const busy = useStore(liveSession, sessionBusy);
  const [open, setOpen] = useState<Picker | null>(null);
  const buttons = useRef<Partial<Record<Picker, HTMLButtonElement | null>>>({});
  const close = () => {
    if (open) buttons.current[open]?.focus();
    setOpen(null);
  };
  const toggle = (picker: Picker) => {
    if (picker === "profile" && open !== "profile") loadProfiles().catch(() => {});
    setOpen((current) => (current === picker ? null : picker));
  };
  const choose = (patch: { mode?: AssistantMode; profileId?: string | null }) => {
    setOpen(null);
    run(() => saveAssistantConfig(patch));
  };
  const selected = list.find((p) => p.id === config.profileId);
  const mode = modeEntry(config.mode);

  return (
    <div className="header-pickers" data-guide="overlay-context">
      <button
        ref={(node) => void (buttons.current.feature = node)}
        type="button"
        className="chip picker-trigger"
        data-picker="feature"
        aria-label={`${t("Pilih fitur")}: ${t(mode.label)}`}
        aria-expanded={open === "feature"}
        onClick={() => toggle("feature")}
      >
        <Layers size={13} aria-hidden="true" />
        {!busy && <span className="picker-label">{t(mode.label)}</span>}
      </button>
      <button
        ref={(node) => void (buttons.current.profile = node)}
        type="button"
        className="chip picker-trigger"
        data-picker="profile"
        aria-label={profileWord}
        aria-expanded={open === "profile"}
        onClick={() => toggle("profile")}
      >
        <User size={13} aria-hidden="true" />
        {!busy && <span className="picker-label">{selected ? `${selected.name} | ${selected.jobTitle}` : profileWord}</span>}
      </button>
      {open === "feature" && (
        <Dropdown anchor="feature" label={t("Pilih fitur")} onClose={close}>
          {busy && <p className="answer-hint">{t("Selesaikan sesi sebelum berganti fitur.")}</p>}
          {assistantModes.map((entry) => (
            <button key={entry.mode} type="button" className="picker-option" disabled={busy} onClick={() => choose({ mode: entry.mode })}>
              <span>
                <strong>{t(entry.label)}</strong>
                <small>{t(entry.description)}</small>
              </span>
              {entry.mode === config.mode && <Check size={13} aria-label="✓" />}
            </button>
          ))}
        </Dropdown>
      )}
      {open === "profile" && (
        <Dropdown anchor="profile" label={profileWord} onClose={close}>
          {busy && <p className="answer-hint">{t("Selesaikan sesi sebelum mengganti profil.")}</p>}
          <button type="button" className="picker-option" disabled={busy} onClick={() => choose({ profileId: null })}>
            <span><strong>{t("Tanpa profil")}</strong></span>
            {config.profileId === null && <Check size={13} aria-label="✓" />}
          </button>
          {list.map((profile) => (
            <button key={profile.id} type="button" className="picker-option" disabled={busy} onClick={() => choose({ profileId: profile.id })}>
              <span>
                <small>{profile.jobTitle}</small>
                <strong>{profile.name}</strong>
              </span>
              {profile.id === config.profileId && <Check size={13} aria-label="✓" />}
            </button>
          ))}
          <button type="button" className="picker-option" onClick={() => { setOpen(null); run(() => showSettings("profile")); }}>
            <span>{t("Kelola / tambah profil")}</span>
          </button>
        </Dropdown>
      )}
    </div>
  );
}
