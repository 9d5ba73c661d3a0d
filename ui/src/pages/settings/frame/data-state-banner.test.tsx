import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { scriptedBridge, settle } from "../../../test/scripted-bridge";

afterEach(cleanup);

async function banner(locale: string, state: Record<string, unknown>) {
  const bridge = scriptedBridge("settings");
  bridge.answer("data_status", () => state);
  await freshPage(bridge, { mirtoai_locale: locale });
  (await import("../../dictionary")).installPageTexts();
  const { DataStateBanner } = await import("./DataStateBanner");
  render(<DataStateBanner />);
  await act(settle);
  return bridge;
}

it.each([
  ["en-US", { savingOff: "folderFull" }, "Saving is off: the data folder's disk is full"],
  ["id-ID", { savingOff: "folderFull" }, "Penyimpanan nonaktif: disk folder data penuh"],
  ["en-US", { savingOff: "folderReadOnly" }, "Saving is off: the data folder is read-only"],
  ["id-ID", { savingOff: "folderReadOnly" }, "Penyimpanan nonaktif: folder data hanya bisa dibaca"],
])("names why saving is off (%s, %o)", async (locale, state, title) => {
  await banner(locale, state);
  expect(screen.getByRole("status").textContent).toContain(title);
  expect(screen.queryByRole("button", { name: /fresh|baru/ })).toBeNull();
});

it("shows nothing while saving works", async () => {
  await banner("en-US", { savingOff: null });
  expect(screen.queryByRole("status")).toBeNull();
});

it("names the damaged file's copy and starts the fresh database the core offers", async () => {
  const bridge = await banner("en-US", { savingOff: "damaged", damagedCopy: "/data/mirtoai.damaged-1.db" });
  expect(screen.getByRole("status").textContent).toContain("A copy is kept at /data/mirtoai.damaged-1.db");
  bridge.answer("data_start_fresh", () => ({ savingOff: null, damagedCopy: "/data/mirtoai.damaged-1.db" }));
  fireEvent.click(screen.getByRole("button", { name: "Start a fresh database" }));
  await act(settle);
  expect(bridge.calls.map((call) => call.command)).toContain("data_start_fresh");
  expect(screen.queryByRole("status")).toBeNull();
});

it("keeps the offer and says why when the fresh database cannot be made", async () => {
  const bridge = await banner("id-ID", { savingOff: "damaged", damagedCopy: "/data/mirtoai.damaged-1.db" });
  bridge.answer("data_start_fresh", () => Promise.reject({ code: "Database", messageId: "error.disk_full" }));
  fireEvent.click(screen.getByRole("button", { name: "Mulai database baru" }));
  await act(settle);
  expect(screen.getByRole("alert").textContent).toBe("Tidak tersimpan: disk tempat data Anda penuh. Kosongkan sebagian ruang lalu coba lagi.");
  expect(screen.getByRole("button", { name: "Mulai database baru" })).toBeTruthy();
});
