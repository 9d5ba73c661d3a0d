// A scripted stand-in for the desktop bridge: tests answer commands, push
// events and stream callbacks, and read what the page sent.
import type { Bridge, BridgeEvent, BridgePlatform, CallbackMessage, WindowBridge, WindowLabel } from "../foundation/bridge/bridge";

type Answer = (args: Record<string, unknown>) => unknown;

export interface ScriptedBridge extends Bridge {
  platform: BridgePlatform;
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  answer(command: string, answer: Answer): void;
  emit(event: string, payload: unknown): void;
  callback(id: number, message: CallbackMessage): void;
  callbackIds(): number[];
}

export function scriptedBridge(label: WindowLabel = "settings"): ScriptedBridge {
  const answers = new Map<string, Answer>();
  const listeners = new Map<string, Set<(event: BridgeEvent) => void>>();
  const callbacks = new Map<number, (message: CallbackMessage) => void>();
  let nextId = 1;
  const unscripted = () => Promise.reject(new Error("not scripted"));
  const window = new Proxy({ label } as WindowBridge, {
    get: (target, key) => (key in target ? target[key as keyof WindowBridge] : unscripted),
  });
  const bridge: ScriptedBridge = {
    // A desktop with capture protection unless a test says otherwise.
    platform: { words: "linux", captureProtection: true },
    calls: [],
    answer: (command, answer) => answers.set(command, answer),
    async invoke(command, args) {
      bridge.calls.push({ command, args });
      const answer = answers.get(command);
      if (!answer) throw `command ${command} not found`;
      return answer(args);
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, id: 0, payload });
    },
    registerCallback(handler) {
      const id = nextId++;
      callbacks.set(id, handler);
      return id;
    },
    unregisterCallback: (id) => void callbacks.delete(id),
    callback: (id, message) => callbacks.get(id)?.(message),
    callbackIds: () => [...callbacks.keys()],
    window,
  };
  return bridge;
}

/** A promise the test settles by hand. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise callback run. */
export const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));
