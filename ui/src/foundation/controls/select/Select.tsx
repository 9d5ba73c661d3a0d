// A drop-down list with search and keyboard handling that keeps a native select
// in the page for the value and its change event.
import { Check, ChevronDown } from "lucide-react";
import {
  useEffect, useId, useLayoutEffect, useMemo, useRef, useState,
  type ChangeEventHandler, type KeyboardEvent, type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { pick, useLocale } from "../../i18n/use-locale";
import { matchesFilter, readOptions, type SelectOption } from "./options";
import { placeSelectPanel, type PanelPlacement } from "./placement";

const searchThreshold = 8;

export interface SelectProps {
  value?: string;
  defaultValue?: string;
  disabled?: boolean;
  title?: string;
  id?: string;
  name?: string;
  "aria-label"?: string;
  "aria-labelledby"?: string;
  "aria-describedby"?: string;
  onChange?: ChangeEventHandler<HTMLSelectElement>;
  /** The search field's label and placeholder and the no-result text, where a list names its own. */
  searchTexts?: { label: string; placeholder: string; empty: string };
  children?: ReactNode;
}

export function Select({ value, defaultValue, disabled = false, title, id, name, onChange, searchTexts, children, ...aria }: SelectProps) {
  const { locale } = useLocale();
  const options = useMemo(() => readOptions(children), [children]);
  const enabled = options.filter((o) => !o.disabled);
  const [chosen, setChosen] = useState<string | undefined>(defaultValue);
  const current = value ?? chosen ?? enabled[0]?.value;
  const currentOption = current === undefined ? undefined : options.find((o) => o.value === current);

  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState("");
  const [cursor, setCursor] = useState(0);
  const [placement, setPlacement] = useState<PanelPlacement | null>(null);

  const nativeRef = useRef<HTMLSelectElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const listId = useId();
  const optionId = (index: number) => `${listId}-option-${index}`;

  // Disabled options show but the cursor moves over the enabled ones only.
  const shown = options.filter((o) => matchesFilter(o, filter, locale));
  const visible = shown.filter((o) => !o.disabled);
  const withSearch = options.length > searchThreshold;

  function openAt(index: number): void {
    setFilter("");
    setCursor(Math.max(0, index));
    setPlacement(null);
    setOpen(true);
  }

  const currentIndex = () => Math.max(0, enabled.findIndex((o) => o.value === current));

  function close(returnFocus: boolean): void {
    setOpen(false);
    setFilter("");
    if (returnFocus) triggerRef.current?.focus();
  }

  function choose(option: SelectOption | undefined): void {
    if (!option || option.disabled) return;
    const select = nativeRef.current;
    if (select) {
      select.value = option.value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    }
    setChosen(option.value);
    close(true);
  }

  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const trigger = triggerRef.current;
      if (!trigger) return;
      setPlacement(placeSelectPanel(trigger.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight }));
    };
    place();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    if (triggerRef.current) observer?.observe(triggerRef.current);
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [open]);

  // The panel stays hidden until placed, and a hidden field takes no focus.
  const placed = placement !== null;
  useEffect(() => {
    if (open && placed) (withSearch ? searchRef.current : panelRef.current)?.focus();
  }, [open, placed, withSearch]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!triggerRef.current?.contains(target) && !panelRef.current?.contains(target)) close(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => document.removeEventListener("pointerdown", onPointerDown, true);
  }, [open, withSearch]);

  useEffect(() => {
    if (!open) return;
    document.getElementById(optionId(cursor))?.scrollIntoView?.({ block: "nearest" });
  }, [open, cursor, filter]);

  useEffect(() => {
    if (!disabled || !open) return;
    const timer = setTimeout(() => close(false));
    return () => clearTimeout(timer);
  }, [disabled, open]);

  function onTriggerKey(event: KeyboardEvent<HTMLButtonElement>): void {
    if (event.key === "ArrowDown" || event.key === "ArrowUp" || event.key === "Home") openAt(currentIndex());
    else if (event.key === "End") openAt(enabled.length - 1);
    else return;
    event.preventDefault();
  }

  function onPanelKey(event: KeyboardEvent<HTMLDivElement>): void {
    const count = visible.length;
    const inSearch = event.target === searchRef.current;
    switch (event.key) {
      case "Escape":
        event.stopPropagation();
        close(true);
        break;
      case "Tab":
        close(true);
        break;
      case "ArrowDown":
        if (count) setCursor((c) => (c + 1) % count);
        break;
      case "ArrowUp":
        if (count) setCursor((c) => (c - 1 + count) % count);
        break;
      case "Home":
        setCursor(0);
        break;
      case "End":
        setCursor(Math.max(0, count - 1));
        break;
      case "Enter":
        choose(visible[cursor]);
        break;
      case " ":
        if (inSearch) return;
        choose(visible[cursor]);
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  const panel = open
    ? createPortal(
        <div
          ref={panelRef}
          className="select-popover"
          tabIndex={-1}
          onKeyDown={onPanelKey}
          style={{ position: "fixed", visibility: placement ? "visible" : "hidden", ...placement }}
        >
          {withSearch && (
            <div className="select-search-row">
              <input
                ref={searchRef}
                className="select-search"
                type="search"
                value={filter}
                aria-label={searchTexts?.label ?? pick(locale, "Cari pilihan", "Search options")}
                placeholder={searchTexts?.placeholder ?? pick(locale, "Cari…", "Search…")}
                aria-controls={listId}
                onChange={(e) => {
                  setFilter(e.target.value);
                  setCursor(0);
                }}
              />
            </div>
          )}
          {shown.length === 0 ? (
            <div className="select-empty">{searchTexts?.empty ?? pick(locale, "Tidak ada pilihan", "No matching options")}</div>
          ) : (
            <div className="select-options" role="listbox" id={listId} aria-activedescendant={optionId(cursor)}>
              {shown.map((option) => {
                const index = visible.indexOf(option);
                return (
                  <button
                    key={option.value}
                    id={index >= 0 ? optionId(index) : undefined}
                    type="button"
                    role="option"
                    tabIndex={-1}
                    className="select-option"
                    aria-selected={option.value === current}
                    aria-disabled={option.disabled}
                    data-cursor={index >= 0 && index === cursor ? "true" : undefined}
                    onPointerMove={() => index >= 0 && setCursor(index)}
                    onClick={() => choose(option)}
                  >
                    <span className="select-option-text">{option.text}</span>
                    {option.detail && <small className="select-option-detail">{option.detail}</small>}
                    {option.value === current && <Check size={15} aria-hidden="true" />}
                  </button>
                );
              })}
            </div>
          )}
        </div>,
        document.body,
      )
    : null;

  const text = currentOption?.text ?? "";
  return (
    <div className="select-control">
      <select
        ref={nativeRef}
        className="select-native"
        tabIndex={-1}
        aria-hidden="true"
        name={name}
        disabled={disabled}
        value={current ?? ""}
        onChange={(event) => {
          setChosen(event.target.value);
          onChange?.(event);
        }}
      >
        {children}
      </select>
      <button
        ref={triggerRef}
        type="button"
        id={id}
        className="select-trigger"
        role="combobox"
        aria-label={aria["aria-label"]}
        aria-labelledby={aria["aria-labelledby"]}
        aria-describedby={aria["aria-describedby"]}
        aria-expanded={open}
        aria-controls={listId}
        aria-haspopup="listbox"
        disabled={disabled}
        // No tooltip over its own open list.
        title={open ? undefined : (title ?? text)}
        onClick={() => (open ? close(false) : openAt(currentIndex()))}
        onKeyDown={onTriggerKey}
      >
        <span className="select-trigger-text">{text}</span>
        <ChevronDown size={16} aria-hidden="true" />
      </button>
      {panel}
    </div>
  );
}
