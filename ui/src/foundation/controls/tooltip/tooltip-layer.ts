// The pages' tooltips: one element drawn by the page for the `title` under the
// pointer, closed when its target leaves, changes its title, is clicked or opens
// its own popup. The desktop's web view updates its native tooltip only on
// pointer motion, so that one stayed over whatever replaced its target; the shell
// turns it off and this layer shows the text instead. The `title` attribute stays
// as it is: it is the element's accessible name or description.
import { bodyContainer } from "../body-container";
import { placeTooltip } from "./placement";
import "./tooltip.css";

/** As long as the desktop's own tooltips wait. */
export const tooltipDelayMs = 500;

/** Shows tooltips for the document's titled elements until the returned function is called. */
export function installTooltipLayer(): () => void {
  let target: Element | null = null;
  // The target's title when the pointer came: another one closes the tooltip.
  let label: string | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let tip: HTMLElement | null = null;

  const titled = (node: EventTarget | null): Element | null => (node instanceof Element ? node.closest("[title]") : null);

  const hide = () => {
    clearTimeout(timer);
    timer = undefined;
    if (tip) tip.hidden = true;
  };

  const show = () => {
    timer = undefined;
    const text = label?.trim();
    if (!target || !target.isConnected || !text || target.getAttribute("aria-expanded") === "true") return;
    tip = bodyContainer("page-tooltip");
    tip.setAttribute("aria-hidden", "true");
    tip.textContent = text;
    tip.hidden = false;
    // Measured at the corner, so that its width is not squeezed by where it stood last.
    tip.style.top = tip.style.left = "0px";
    const { left, top } = placeTooltip(target.getBoundingClientRect(), { width: tip.offsetWidth, height: tip.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight });
    tip.style.left = `${left}px`;
    tip.style.top = `${top}px`;
  };

  const enter = (event: Event) => {
    const next = titled(event.target);
    if (next === target) return;
    hide();
    target = next;
    label = next?.getAttribute("title") ?? null;
    if (target) timer = setTimeout(show, tooltipDelayMs);
  };

  const leave = (event: Event) => {
    const to = (event as MouseEvent).relatedTarget;
    const into = to instanceof Node ? to : null;
    if (titled(into) === target) return;
    hide();
    target = null;
  };

  // A removed target, a new title or an opened popup closes the tooltip.
  const watcher = new MutationObserver(() => {
    if (!target) return;
    if (!target.isConnected || target.getAttribute("title") !== label || target.getAttribute("aria-expanded") === "true") hide();
    if (!target.isConnected) target = null;
  });
  watcher.observe(document.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ["title", "aria-expanded"] });

  // Only a scroll that moves the target: the teleprompter scrolls under a still toolbar.
  const onScroll = (event: Event) => {
    if (target && event.target instanceof Node && event.target.contains(target)) hide();
  };
  const onVisibility = () => {
    if (document.visibilityState === "hidden") hide();
  };
  const capture = { capture: true, passive: true } as const;
  const listeners: Array<[EventTarget, string, EventListener]> = [
    [document, "mouseover", enter],
    [document, "mouseout", leave],
    [document, "mousedown", hide],
    [document, "keydown", hide],
    [document, "wheel", hide],
    [document, "scroll", onScroll],
    [document, "visibilitychange", onVisibility],
    [window, "blur", hide],
  ];
  for (const [on, type, listener] of listeners) on.addEventListener(type, listener, capture);

  return () => {
    for (const [on, type, listener] of listeners) on.removeEventListener(type, listener, capture);
    watcher.disconnect();
    hide();
    tip?.remove();
  };
}
