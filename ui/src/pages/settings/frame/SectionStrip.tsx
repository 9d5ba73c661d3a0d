// The tab list of the offered settings sections, with one Tab stop and arrow,
// Home and End keys that wrap over the offered sections.
import { useRef, type KeyboardEvent } from "react";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import type { TabInfo } from "./tabs";

export function SectionStrip({ sections, active }: { sections: TabInfo[]; active: string }) {
  const t = useTranslator();
  const list = useRef<HTMLDivElement>(null);

  function onKeyDown(event: KeyboardEvent): void {
    const at = sections.findIndex((s) => s.id === active);
    const last = sections.length - 1;
    const next = { Home: 0, End: last, ArrowRight: at >= last ? 0 : at + 1, ArrowLeft: at <= 0 ? last : at - 1 }[event.key];
    if (next === undefined || sections.length === 0) return;
    event.preventDefault();
    setActiveSettingsTab(sections[next].id);
    list.current?.querySelector<HTMLElement>(`#settings-tab-${sections[next].id}`)?.focus();
  }

  return (
    <div ref={list} className="section-strip" role="tablist" aria-label={t("Pengaturan")} onKeyDown={onKeyDown}>
      {sections.map(({ id, label, icon: Icon }) => (
        <button
          key={id}
          id={`settings-tab-${id}`}
          type="button"
          role="tab"
          className="section-tab"
          aria-selected={id === active}
          aria-controls={`settings-panel-${id}`}
          tabIndex={id === active ? 0 : -1}
          onClick={() => setActiveSettingsTab(id)}
        >
          {Icon && <Icon size={15} aria-hidden="true" />}
          {t(label)}
        </button>
      ))}
    </div>
  );
}
