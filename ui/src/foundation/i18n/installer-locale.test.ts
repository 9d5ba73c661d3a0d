import { expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge } from "../../test/scripted-bridge";

it.each<{ name: string; stored: Record<string, string>; installer: string; marker: string; locale: string; seen: string | null }>([
  { name: "first use adopts the installer", stored: {}, installer: "id-ID", marker: "111", locale: "id-ID", seen: "111" },
  { name: "an invalid stored tag adopts the installer", stored: { mirtoai_locale: "fr-FR" }, installer: "id-ID", marker: "", locale: "id-ID", seen: null },
  { name: "a new installation overrides the choice once", stored: { mirtoai_locale: "en-US", parlune_installer_seen: "111" }, installer: "id-ID", marker: "222", locale: "id-ID", seen: "222" },
  { name: "the same installation keeps the choice", stored: { mirtoai_locale: "en-US", parlune_installer_seen: "222" }, installer: "id-ID", marker: "222", locale: "en-US", seen: "222" },
  { name: "no marker keeps a valid choice", stored: { mirtoai_locale: "id-ID" }, installer: "en-US", marker: "", locale: "id-ID", seen: null },
  { name: "anything but id-ID means English", stored: {}, installer: "ID-ID", marker: "5", locale: "en-US", seen: "5" },
])("$name", async ({ stored, installer, marker, locale, seen }) => {
  const bridge = scriptedBridge();
  bridge.answer("installation_locale", () => installer);
  bridge.answer("installation_marker", () => marker);
  await freshPage(bridge, stored);
  const { syncInstallerLocale } = await import("./installer-locale");
  const { localeStore } = await import("./locale-store");
  await syncInstallerLocale();
  expect(localeStore.getState().locale).toBe(locale);
  expect(document.documentElement.lang).toBe(locale);
  expect(localStorage.getItem("parlune_installer_seen")).toBe(seen);
});

it("runs once per page, and again after a failed run", async () => {
  const bridge = scriptedBridge();
  let fail = true;
  bridge.answer("installation_locale", () => (fail ? Promise.reject("down") : "en-US"));
  bridge.answer("installation_marker", () => "1");
  await freshPage(bridge);
  const { syncInstallerLocale } = await import("./installer-locale");
  await expect(syncInstallerLocale()).rejects.toBe("down");
  fail = false;
  await Promise.all([syncInstallerLocale(), syncInstallerLocale()]);
  await syncInstallerLocale();
  expect(bridge.calls.filter((c) => c.command === "installation_locale")).toHaveLength(2);
});

it("follows another window's language change", async () => {
  await freshPage(null, { mirtoai_locale: "en-US" });
  const { localeStore } = await import("./locale-store");
  const { storageChangedElsewhere } = await import("../../test/fresh-page");
  storageChangedElsewhere("mirtoai_locale", "id-ID");
  expect(localeStore.getState().locale).toBe("id-ID");
  storageChangedElsewhere("mirtoai_locale", "xx");
  expect(localeStore.getState().locale).toBe("id-ID");
});

it("names the language to the core at boot, on a switch and on another window's change", async () => {
  const bridge = scriptedBridge();
  bridge.answer("set_interface_locale", () => null);
  bridge.answer("installation_locale", () => "en-US");
  bridge.answer("installation_marker", () => "7");
  await freshPage(bridge, { mirtoai_locale: "id-ID", parlune_installer_seen: "7" });
  const { syncInstallerLocale } = await import("./installer-locale");
  const { localeStore } = await import("./locale-store");
  const { storageChangedElsewhere } = await import("../../test/fresh-page");
  await syncInstallerLocale();
  localeStore.getState().setLocale("en-US");
  storageChangedElsewhere("mirtoai_locale", "id-ID");
  storageChangedElsewhere("mirtoai_locale", "xx");
  const named = bridge.calls.filter((c) => c.command === "set_interface_locale").map((c) => c.args.locale);
  expect(named).toEqual(["id-ID", "en-US", "id-ID"]);
});
