import { expect, it } from "vitest";
import type { Bridge } from "../bridge/bridge";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle } from "../../test/scripted-bridge";

it("a one-shot listener sees only the first event, even one arriving before the subscription settled", async () => {
  const bridge = scriptedBridge();
  await freshPage(bridge);
  const { once } = await import("./events");
  const seen: unknown[] = [];
  const subscribed = once("teleprompter-changed", (e) => seen.push(e.payload));
  bridge.emit("teleprompter-changed", "p1");
  bridge.emit("teleprompter-changed", "p2");
  await subscribed;
  bridge.emit("teleprompter-changed", "p3");
  expect(seen).toEqual(["p1"]);
});

// A refused subscription must not surface as an unhandled rejection.
it("a store listener whose subscription is refused stays quiet", async () => {
  const bridge: Bridge = { ...scriptedBridge(), listen: () => Promise.reject("Command plugin:event|listen not allowed by ACL") };
  await freshPage(bridge);
  const { listenForPage } = await import("./events");
  listenForPage("profiles-changed", () => {});
  await settle();
});

it("outside the desktop, listening is refused", async () => {
  await freshPage(null);
  const { listen } = await import("./events");
  await expect(listen("history-changed", () => {})).rejects.toThrow("Open Parlune Desktop");
});
