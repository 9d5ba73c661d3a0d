// Escape closes only the topmost open layer: a modal before a popover, list or
// panel, and those before the guide's coach. Later layers of one rank are on top.
import { useEffect, useRef } from "react";

export type LayerRank = "coach" | "popover" | "modal";
const rankOrder: Record<LayerRank, number> = { coach: 0, popover: 1, modal: 2 };

interface Layer {
  rank: LayerRank;
  order: number;
  onEscape: () => void;
}

const layers = new Set<Layer>();
let opened = 0;

function topmost(): Layer | undefined {
  let top: Layer | undefined;
  for (const layer of layers) {
    if (!top || rankOrder[layer.rank] > rankOrder[top.rank] || (layer.rank === top.rank && layer.order > top.order)) top = layer;
  }
  return top;
}

function onKeyDown(event: KeyboardEvent): void {
  if (event.key !== "Escape") return;
  const top = topmost();
  if (!top) return;
  event.preventDefault();
  event.stopPropagation();
  top.onEscape();
}

/** Registers a layer while `open`; its Escape handler runs only when no higher layer is open. */
export function useEscapeLayer(open: boolean, rank: LayerRank, onEscape: () => void): void {
  const handler = useRef(onEscape);
  handler.current = onEscape;
  useEffect(() => {
    if (!open) return;
    const layer: Layer = { rank, order: ++opened, onEscape: () => handler.current() };
    if (layers.size === 0) window.addEventListener("keydown", onKeyDown, true);
    layers.add(layer);
    return () => {
      layers.delete(layer);
      if (layers.size === 0) window.removeEventListener("keydown", onKeyDown, true);
    };
  }, [open, rank]);
}
