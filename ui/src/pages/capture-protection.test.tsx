import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Locale } from "../foundation/client/records";
import { freshPage } from "../test/fresh-page";
import { scriptedBridge, settle } from "../test/scripted-bridge";

afterEach(cleanup);

globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const reason = {
  "en-US": "Not available on this desktop: screen shares and recordings show this window.",
  "id-ID": "Tidak tersedia di desktop ini: berbagi layar dan rekaman tetap menampilkan jendela ini.",
};

// The core reports the stored choice as on; only the platform decides what the switches may claim.
async function page(label: "settings" | "overlay", captureProtection: boolean, locale: Locale) {
  const bridge = scriptedBridge(label);
  bridge.platform = { words: "linux", captureProtection };
  const mode = { stealth: true, clickThrough: false, hidden: false, bgOpacity: 0.88 };
  bridge.answer("get_window_mode", () => ({ ...mode, stealth: false }));
  bridge.answer("set_window_mode", (args) => ({ ...mode, ...args }));
  bridge.answer("main_window_privacy", () => true);
  await freshPage(bridge, { mirtoai_locale: locale });
  (await import("./dictionary")).installPageTexts();
  (await import("../foundation/stores/live-session")).setWindowModes(mode);
  return bridge;
}

const switches = () => screen.getAllByRole("switch").filter((s) => /stealth/i.test(s.getAttribute("aria-label") ?? "")) as HTMLInputElement[];

describe.each([
  { captureProtection: true, locale: "en-US" as const },
  { captureProtection: false, locale: "en-US" as const },
  { captureProtection: false, locale: "id-ID" as const },
])("capture protection $captureProtection in $locale", ({ captureProtection, locale }) => {
  it("the settings header, the Overlay section and the main-window switch", async () => {
    await page("settings", captureProtection, locale);
    const { StealthSwitch } = await import("./settings/frame/HeaderControls");
    const { AppearanceSection } = await import("./settings/appearance/AppearanceSection");
    render(<><StealthSwitch onError={() => {}} /><AppearanceSection /></>);
    await act(settle);
    const all = switches();
    expect(all).toHaveLength(3);
    expect(all.map((s) => s.checked)).toEqual([captureProtection, captureProtection, captureProtection]);
    expect(all.map((s) => s.disabled)).toEqual([!captureProtection, !captureProtection, !captureProtection]);
    // One short reason per switch (the private cursor's too), in the interface language; the header's as its tooltip.
    expect(screen.queryAllByText(reason[locale])).toHaveLength(captureProtection ? 0 : 3);
    expect(document.querySelector(".header-stealth")?.getAttribute("title") === reason[locale]).toBe(!captureProtection);
    expect(document.body.textContent).not.toContain(locale === "en-US" ? reason["id-ID"] : reason["en-US"]);
  });

  it("the overlay's quick settings", async () => {
    await page("overlay", captureProtection, locale);
    const { QuickSettings } = await import("./overlay/QuickSettings");
    render(<QuickSettings onClose={() => {}} />);
    await act(settle);
    const [stealth] = screen.getAllByRole("switch", { name: "Stealth" }) as HTMLInputElement[];
    expect([stealth.checked, stealth.disabled]).toEqual([captureProtection, !captureProtection]);
    const cursor = screen.getByRole("switch", { name: /Kursor privat|Private cursor/ }) as HTMLInputElement;
    expect(cursor.disabled).toBe(!captureProtection);
    expect(screen.queryAllByText(reason[locale])).toHaveLength(captureProtection ? 0 : 2);
  });

  it("the first-run offer", async () => {
    await page("settings", captureProtection, locale);
    const live = await import("../foundation/stores/live-session");
    live.setWindowModes({ stealth: false, clickThrough: false });
    const { StealthPrompt } = await import("./settings/dashboard/StealthPrompt");
    render(<StealthPrompt />);
    await act(settle);
    expect(screen.queryByRole("dialog") !== null).toBe(captureProtection);
  });
});
