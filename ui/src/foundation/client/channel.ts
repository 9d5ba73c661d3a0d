// A stream channel: the ordered messages that the core pushes for one running
// command, restored to index order whatever order the callbacks arrive in.
import { currentBridge } from "../bridge/bridge";
import type { CallbackMessage } from "../bridge/bridge";
import { outsideDesktopMessage } from "./outside-desktop";

export class Channel<T = unknown> {
  /** May be replaced at any time. */
  onmessage: (message: T) => void = () => {};
  readonly id: number;
  private next = 0;
  private held = new Map<number, T>();
  private finalIndex: number | null = null;
  private released = false;

  constructor() {
    const bridge = currentBridge();
    if (!bridge) throw new Error(outsideDesktopMessage);
    this.id = bridge.registerCallback((message) => this.receive(message));
  }

  private receive(callback: CallbackMessage): void {
    if (this.released) return;
    if ("end" in callback) {
      if (callback.index === this.next) this.release();
      else this.finalIndex = callback.index;
      return;
    }
    if (callback.index !== this.next) {
      this.held.set(callback.index, callback.message as T);
      return;
    }
    this.deliver(callback.message as T);
    while (this.held.has(this.next)) {
      const message = this.held.get(this.next) as T;
      this.held.delete(this.next);
      this.deliver(message);
    }
    if (this.next === this.finalIndex) this.release();
  }

  private deliver(message: T): void {
    this.next += 1;
    try {
      this.onmessage(message);
    } catch (error) {
      setTimeout(() => {
        throw error;
      });
    }
  }

  private release(): void {
    this.released = true;
    currentBridge()?.unregisterCallback(this.id);
  }

  toJSON(): { __channel: string } {
    return { __channel: String(this.id) };
  }
}
