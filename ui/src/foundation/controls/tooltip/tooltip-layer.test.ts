import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { placeTooltip } from "./placement";
import { installTooltipLayer, tooltipDelayMs } from "./tooltip-layer";

let uninstall: () => void;
let button: HTMLButtonElement;

const shown = () => {
  const tip = document.querySelector<HTMLElement>(".page-tooltip");
  return tip && !tip.hidden ? tip.textContent : null;
};
const over = (el: Element, from: Element | null = null) => {
  el.dispatchEvent(new MouseEvent("mouseover", { bubbles: true, relatedTarget: from }));
};
const out = (el: Element, to: Element | null) => {
  el.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: to }));
};
// The observer answers in a microtask; the delay is on the fake clock.
const settle = async (ms = 0) => {
  await vi.advanceTimersByTimeAsync(ms);
};

const freshLayer = () => {
  document.body.innerHTML = `<main><button id="play" title="Play script"><svg><path /></svg></button><p id="plain">text</p></main>`;
  button = document.querySelector<HTMLButtonElement>("#play")!;
  uninstall = installTooltipLayer();
};

beforeEach(() => {
  vi.useFakeTimers();
  freshLayer();
});
afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

describe("the page's tooltip layer", () => {
  it("shows the title of the nearest titled element after the delay, and keeps the attribute", async () => {
    over(button.querySelector("path")!);
    await settle(tooltipDelayMs - 1);
    expect(shown()).toBeNull();
    await settle(1);
    expect(shown()).toBe("Play script");
    expect(document.querySelector(".page-tooltip")?.getAttribute("aria-hidden")).toBe("true");
    expect(button.title).toBe("Play script");
    // A panel that does not hold the target scrolls under it (the teleprompter's text).
    document.querySelector("#plain")!.dispatchEvent(new Event("scroll"));
    await settle();
    expect(shown()).toBe("Play script");
  });

  const closes: Array<[string, () => void]> = [
    ["the pointer leaves", () => out(button, document.querySelector("#plain"))],
    ["the target is removed", () => button.remove()],
    ["its parent is replaced", () => document.querySelector("main")!.replaceChildren()],
    ["its title changes", () => (button.title = "Stop scrolling")],
    ["its title is removed", () => button.removeAttribute("title")],
    ["it is pressed", () => button.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }))],
    ["a key is pressed", () => button.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key: "Enter" }))],
    ["its popup opens", () => button.setAttribute("aria-expanded", "true")],
    ["the page scrolls", () => document.dispatchEvent(new Event("scroll"))],
    ["its panel scrolls", () => document.querySelector("main")!.dispatchEvent(new Event("scroll"))],
    ["the window loses focus", () => window.dispatchEvent(new Event("blur"))],
  ];

  it.each(closes)("hides when %s, shown or still waiting", async (_, act) => {
    over(button);
    await settle(tooltipDelayMs);
    expect(shown()).toBe("Play script");
    act();
    await settle();
    expect(shown()).toBeNull();

    // Still waiting: the same change keeps it from showing at all.
    uninstall();
    freshLayer();
    over(button);
    await settle(tooltipDelayMs / 2);
    act();
    await settle(tooltipDelayMs * 4);
    expect(shown()).toBeNull();
  });

  it("does not come back on the same target until the pointer leaves and comes again", async () => {
    over(button);
    await settle(tooltipDelayMs);
    button.title = "Stop scrolling";
    await settle();
    over(button.querySelector("svg")!, button);
    await settle(tooltipDelayMs * 4);
    expect(shown()).toBeNull();

    const plain = document.querySelector("#plain")!;
    out(button, plain);
    over(plain, button);
    over(button, plain);
    await settle(tooltipDelayMs);
    expect(shown()).toBe("Stop scrolling");
  });

  it("shows nothing under an empty title, which hides its ancestors' too", async () => {
    button.innerHTML = `<span title="">icon</span>`;
    over(button.querySelector("span")!);
    await settle(tooltipDelayMs * 2);
    expect(shown()).toBeNull();
  });
});

describe("tooltip placement", () => {
  const viewport = { width: 400, height: 200 };
  const tip = { width: 120, height: 24 };
  it.each([
    { name: "centred below its target", target: { left: 100, top: 50, bottom: 80, width: 40 }, expected: { left: 60, top: 86 } },
    { name: "above when there is no room below", target: { left: 100, top: 160, bottom: 190, width: 40 }, expected: { top: 130 } },
    { name: "inside the left edge", target: { left: 0, top: 50, bottom: 80, width: 20 }, expected: { left: 4 } },
    { name: "inside the right edge", target: { left: 380, top: 50, bottom: 80, width: 20 }, expected: { left: 276 } },
    { name: "inside the top of a window shorter than target and tip", target: { left: 100, top: 0, bottom: 190, width: 40 }, expected: { top: 4 } },
  ])("$name", ({ target, expected }) => {
    expect(placeTooltip(target, tip, viewport)).toMatchObject(expected);
  });
});
