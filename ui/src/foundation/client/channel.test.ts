import { beforeEach, expect, it, vi } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, type ScriptedBridge } from "../../test/scripted-bridge";

let bridge: ScriptedBridge;
let Channel: typeof import("./channel").Channel;

beforeEach(async () => {
  bridge = scriptedBridge();
  await freshPage(bridge);
  ({ Channel } = await import("./channel"));
});

it.each([
  { arrival: [1, 0, 2, "end3"], delivered: [0, 1, 2], releasedAfter: 4 },
  { arrival: [0, "end2", 1], delivered: [0, 1], releasedAfter: 3 },
  { arrival: ["end0"], delivered: [], releasedAfter: 1 },
  { arrival: [2, "end3", 0, 1], delivered: [0, 1, 2], releasedAfter: 4 },
])("restores order for $arrival", ({ arrival, delivered, releasedAfter }) => {
  const channel = new Channel<number>();
  const seen: number[] = [];
  channel.onmessage = (m) => seen.push(m);
  arrival.forEach((item, step) => {
    expect(bridge.callbackIds()).toContain(channel.id);
    if (typeof item === "number") bridge.callback(channel.id, { index: item, message: item });
    else bridge.callback(channel.id, { index: Number(item.slice(3)), end: true });
    if (step + 1 < releasedAfter) expect(bridge.callbackIds()).toContain(channel.id);
  });
  expect(seen).toEqual(delivered);
  expect(bridge.callbackIds()).not.toContain(channel.id);
});

it("keeps delivering when the handler throws, and travels as a channel reference", () => {
  vi.useFakeTimers();
  const channel = new Channel<string>();
  const seen: string[] = [];
  channel.onmessage = (m) => {
    seen.push(m);
    if (m === "a") throw new Error("handler failed");
  };
  bridge.callback(channel.id, { index: 0, message: "a" });
  bridge.callback(channel.id, { index: 1, message: "b" });
  expect(seen).toEqual(["a", "b"]);
  expect(() => vi.runAllTimers()).toThrow("handler failed");
  expect(JSON.parse(JSON.stringify({ meter: channel }))).toEqual({ meter: { __channel: String(channel.id) } });
  vi.useRealTimers();
});
