// The bridge over the program's local IPC endpoint: commands as POST requests,
// events and stream callbacks from one server-sent event stream.
import type { Bridge, BridgeEvent, BridgePlatform, CallbackMessage, DragDropEvent, WindowBridge, WindowLabel } from "./bridge";

export interface IpcConfig {
  endpoint: string;
  token: string;
  label: WindowLabel;
  platform?: BridgePlatform;
}

type Handler = (event: BridgeEvent) => void;

async function answerOf(response: Response): Promise<unknown> {
  if (response.status === 200) return response.json();
  if (response.status === 422) throw await response.json();
  throw await response.text();
}

export function createHttpBridge(config: IpcConfig): Bridge {
  const handlers = new Map<string, Set<{ handler: Handler; target?: WindowLabel }>>();
  let source: EventSource | null = null;
  let nextEventId = 0;
  let nextCallbackId = 1;

  function openStream(): void {
    if (source) return;
    const query = new URLSearchParams({ token: config.token, window: config.label });
    source = new EventSource(`${config.endpoint}/events?${query}`);
    source.onmessage = (message: MessageEvent<string>) => {
      const data = JSON.parse(message.data) as { event: string; payload: unknown; target?: string };
      const event: BridgeEvent = { event: data.event, id: nextEventId++, payload: data.payload };
      for (const entry of [...(handlers.get(data.event) ?? [])]) {
        if (entry.target === undefined || data.target === undefined || entry.target === data.target) entry.handler(event);
      }
    };
  }

  function subscribe(event: string, handler: Handler, target?: WindowLabel): () => void {
    openStream();
    const entry = { handler, target };
    const set = handlers.get(event) ?? new Set();
    set.add(entry);
    handlers.set(event, set);
    return () => {
      set.delete(entry);
      if (set.size === 0) handlers.delete(event);
    };
  }

  async function invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    const response = await fetch(`${config.endpoint}/invoke/${encodeURIComponent(command)}`, {
      method: "POST",
      headers: {
        Authorization: `Bearer ${config.token}`,
        "X-Parlune-Window": config.label,
        "Content-Type": "application/json",
      },
      body: JSON.stringify(args),
    });
    return answerOf(response);
  }

  const windowOp = (op: string, args: Record<string, unknown> = {}) => invoke(`plugin:window|${op}`, args);
  const windowEvent = <T,>(name: string, handler: (payload: T) => void) =>
    Promise.resolve(subscribe(`window:${name}`, (event) => handler(event.payload as T), config.label));

  const window: WindowBridge = {
    label: config.label,
    setFocus: async () => void (await windowOp("set_focus")),
    currentMonitor: async () => (await windowOp("current_monitor")) as Awaited<ReturnType<WindowBridge["currentMonitor"]>>,
    outerPosition: async () => (await windowOp("outer_position")) as { x: number; y: number },
    scaleFactor: async () => (await windowOp("scale_factor")) as number,
    setSize: async (size) => void (await windowOp("set_size", { size })),
    setPosition: async (position) => void (await windowOp("set_position", { position })),
    startDragging: async () => void (await windowOp("start_dragging")),
    startResizeDragging: async (direction) => void (await windowOp("start_resize_dragging", { direction })),
    onMoved: (handler) => windowEvent("moved", handler),
    onResized: (handler) => windowEvent("resized", handler),
    onDragDrop: (handler) => windowEvent<DragDropEvent>("drag-drop", handler),
  };

  return {
    platform: config.platform,
    invoke,
    listen: (event, handler, target) => Promise.resolve(subscribe(event, handler, target)),
    registerCallback(handler: (message: CallbackMessage) => void): number {
      const id = nextCallbackId++;
      subscribe(`channel:${id}`, (event) => handler(event.payload as CallbackMessage));
      return id;
    },
    unregisterCallback(id: number): void {
      handlers.delete(`channel:${id}`);
    },
    window,
  };
}
