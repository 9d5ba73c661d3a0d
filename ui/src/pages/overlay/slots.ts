// Components of other features that the overlay places; an empty slot renders nothing.
import type { ComponentType } from "react";
import { OverlayGuideCoach } from "../../features/guide/GuideCoach";

export interface OverlaySlots {
  /**
   * The guided-tour coach for the overlay's steps, drawn on the surface above
   * the status line. It finds its targets by their data-guide names; Escape
   * reaches it first when it calls preventDefault in a capturing listener.
   */
  guideCoach?: ComponentType;
}

export const overlaySlots: OverlaySlots = { guideCoach: OverlayGuideCoach };
