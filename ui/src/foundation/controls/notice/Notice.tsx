// A status, success or error message in the page's one notice stack.
import { CircleAlert, CircleCheck, Info, X } from "lucide-react";
import {
  Children, isValidElement, useEffect, useId, useLayoutEffect, useSyncExternalStore,
  type HTMLAttributes, type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { useLocale, pick } from "../../i18n/use-locale";
import { plainText } from "../plain-text";
import { useNoticeContainer } from "./notice-lane";
import { noticeRegistry } from "./registry";

const successDismissMs = 5_000;

export type NoticeKind = "error" | "success" | "info";

export function noticeKind(role: string | undefined, className: string | undefined): NoticeKind {
  const classes = (className ?? "").split(/\s+/);
  if (role === "alert" || classes.some((c) => c.includes("error"))) return "error";
  if (classes.some((c) => c.includes("success") || c.includes("message"))) return "success";
  return "info";
}

// The notice's own dismiss button replaces a "×" button inside the content.
function withoutCloseButtons(node: ReactNode): ReactNode {
  return Children.map(node, (child) => {
    if (!isValidElement<{ children?: ReactNode }>(child)) return child;
    if (child.type === "button" && plainText(child.props.children).trim() === "×") return null;
    return child;
  });
}

const icons = { error: CircleAlert, success: CircleCheck, info: Info };

export interface NoticeProps extends HTMLAttributes<HTMLDivElement> {
  children: ReactNode;
  /** Runs when the user closes the notice, for a notice whose owner keeps its text until then. */
  onDismiss?: () => void;
  /** The close button's name, where the notice names it itself. */
  dismissLabel?: string;
}

export function Notice({ children, className, role, onDismiss, dismissLabel, ...rest }: NoticeProps) {
  const id = useId();
  const key = plainText(children);
  const kind = noticeKind(role, className);
  const { locale } = useLocale();
  useSyncExternalStore(noticeRegistry.subscribe, noticeRegistry.version);
  const container = useNoticeContainer();

  useLayoutEffect(() => {
    noticeRegistry.join(key, id);
    return () => noticeRegistry.leave(key, id);
  }, [key, id]);

  useEffect(() => {
    if (kind === "error") return;
    const timer = setTimeout(() => noticeRegistry.dismiss(key), successDismissMs);
    return () => clearTimeout(timer);
  }, [key, kind]);

  if (!noticeRegistry.isShown(key, id)) return null;
  const Icon = icons[kind];
  return createPortal(
    <div
      {...rest}
      role={kind === "error" ? "alert" : "status"}
      className={["toast-item", `toast-${kind}`, className].filter(Boolean).join(" ")}
    >
      <Icon size={18} aria-hidden="true" className="toast-icon" />
      <div className="toast-copy">{withoutCloseButtons(children)}</div>
      <button
        type="button"
        className="toast-dismiss"
        aria-label={dismissLabel ?? pick(locale, "Tutup notifikasi", "Dismiss notification")}
        onClick={() => {
          noticeRegistry.dismiss(key);
          onDismiss?.();
        }}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>,
    container(),
  );
}
