import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { createHttpBridge } from "./http-bridge";

class FakeEventSource {
  static opened: FakeEventSource[] = [];
  onmessage: ((message: MessageEvent<string>) => void) | null = null;
  constructor(readonly url: string) {
    FakeEventSource.opened.push(this);
  }
  push(data: unknown) {
    this.onmessage?.({ data: JSON.stringify(data) } as MessageEvent<string>);
  }
}

const config = { endpoint: "http://127.0.0.1:9", token: "secret", label: "overlay" as const };
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  FakeEventSource.opened = [];
  vi.stubGlobal("EventSource", FakeEventSource);
  fetchMock = vi.fn();
  vi.stubGlobal("fetch", fetchMock);
});
afterEach(() => vi.unstubAllGlobals());

it("posts the command with the token and window label, and sends a channel as its reference", async () => {
  fetchMock.mockResolvedValue(new Response('{"ok":true}', { status: 200 }));
  const bridge = createHttpBridge(config);
  const id = bridge.registerCallback(() => {});
  await expect(bridge.invoke("practice_record", { language: "en", meter: { toJSON: () => ({ __channel: String(id) }) } })).resolves.toEqual({ ok: true });
  const [url, init] = fetchMock.mock.calls[0];
  expect(url).toBe("http://127.0.0.1:9/invoke/practice_record");
  expect(init.headers).toMatchObject({ Authorization: "Bearer secret", "X-Parlune-Window": "overlay" });
  expect(JSON.parse(init.body)).toEqual({ language: "en", meter: { __channel: String(id) } });
});

it.each([
  { status: 422, body: '{"code":"Validation","messageId":"error.validation","details":"Isi judul."}', rejection: { code: "Validation", messageId: "error.validation", details: "Isi judul." } },
  { status: 400, body: "invalid args `profileId` for command `start_session`", rejection: "invalid args `profileId` for command `start_session`" },
  { status: 404, body: "command nope not found", rejection: "command nope not found" },
])("answers $status as the core's record or the framework's text", async ({ status, body, rejection }) => {
  fetchMock.mockResolvedValue(new Response(body, { status }));
  await expect(createHttpBridge(config).invoke("x", {})).rejects.toEqual(rejection);
});

it("delivers events and channel callbacks from one stream, and stops after unsubscribing", async () => {
  const bridge = createHttpBridge(config);
  const events: unknown[] = [];
  const callbacks: unknown[] = [];
  const stop = await bridge.listen("profiles-changed", (e) => events.push(e.payload));
  const id = bridge.registerCallback((m) => callbacks.push(m));
  expect(FakeEventSource.opened.map((s) => s.url)).toEqual(["http://127.0.0.1:9/events?token=secret&window=overlay"]);
  const stream = FakeEventSource.opened[0];
  stream.push({ event: "profiles-changed", payload: null });
  stream.push({ event: `channel:${id}`, payload: { index: 0, message: 0.4 } });
  stream.push({ event: "history-changed", payload: null });
  stop();
  bridge.unregisterCallback(id);
  stream.push({ event: "profiles-changed", payload: "late" });
  stream.push({ event: `channel:${id}`, payload: { index: 1, end: true } });
  expect(events).toEqual([null]);
  expect(callbacks).toEqual([{ index: 0, message: 0.4 }]);
});
