// Mounts a page's root component into the shell's one root element.
import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { installTooltipLayer } from "./controls/tooltip/tooltip-layer";
import { markDocumentPlatform } from "./platform/platform-facts";
import "./styles";

export function mount(page: ReactNode): void {
  const root = document.getElementById("root");
  if (!root) throw new Error("page shell has no root element");
  markDocumentPlatform();
  installTooltipLayer();
  createRoot(root).render(<StrictMode>{page}</StrictMode>);
}
