// A banner that stays until the user acts on it, shown in the page's notice
// stack: its arrival moves nothing the user is reading or about to click.
import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { useNoticeContainer } from "./notice-lane";

export interface StackedBannerProps {
  className: string;
  /** The bold first line, the banner's subject. */
  title: ReactNode;
  /** Further lines under the title. */
  detail?: ReactNode;
  icon: ReactNode;
  /** The banner's buttons, under its text. */
  actions?: ReactNode;
  /** The close button at the edge, for a banner the user may close. */
  dismiss?: ReactNode;
}

export function StackedBanner({ className, title, detail, icon, actions, dismiss }: StackedBannerProps) {
  const container = useNoticeContainer();
  return createPortal(
    <div role="status" className={`toast-item toast-info stacked-banner ${className}`}>
      <span className="toast-icon">{icon}</span>
      <div className="toast-copy">
        <strong className="stacked-banner-title">{title}</strong>
        {detail}
        {actions && <div className="stacked-banner-actions">{actions}</div>}
      </div>
      {dismiss}
    </div>,
    container(),
  );
}
