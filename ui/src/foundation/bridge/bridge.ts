// The one seam between the pages and the program: command calls, events,
// streamed callbacks and the few window operations the pages use. The desktop
// program provides it; tests install a scripted one.
export type WindowLabel = "overlay" | "settings" | "practice";

export interface BridgeEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

/** One framework callback of a stream channel: a message or the end mark. */
export type CallbackMessage = { index: number; message: unknown } | { index: number; end: true };

export interface Monitor {
  name: string | null;
  scaleFactor: number;
  position: { x: number; y: number };
  size: { width: number; height: number };
}

export type ResizeDirection =
  | "North" | "NorthEast" | "East" | "SouthEast" | "South" | "SouthWest" | "West" | "NorthWest";

export const resizeDirections: readonly ResizeDirection[] = [
  "North", "NorthEast", "East", "SouthEast", "South", "SouthWest", "West", "NorthWest",
];

export type DragDropEvent =
  | { type: "enter" | "over"; position: { x: number; y: number } }
  | { type: "drop"; paths: string[]; position: { x: number; y: number } }
  | { type: "leave" };

export interface WindowBridge {
  readonly label: WindowLabel;
  setFocus(): Promise<void>;
  currentMonitor(): Promise<Monitor | null>;
  outerPosition(): Promise<{ x: number; y: number }>;
  scaleFactor(): Promise<number>;
  setSize(size: { width: number; height: number }): Promise<void>;
  setPosition(position: { x: number; y: number }): Promise<void>;
  startDragging(): Promise<void>;
  startResizeDragging(direction: ResizeDirection): Promise<void>;
  onMoved(handler: (position: { x: number; y: number }) => void): Promise<() => void>;
  onResized(handler: (size: { width: number; height: number }) => void): Promise<() => void>;
  onDragDrop(handler: (event: DragDropEvent) => void): Promise<() => void>;
}

/** The platform's facts the program hands the pages with the bridge. */
export interface BridgePlatform {
  words?: string;
  captureProtection?: boolean;
}

export interface Bridge {
  /** Absent where the program does not say; read through platform-facts. */
  readonly platform?: BridgePlatform;
  /** Resolves with the command's JSON result; rejects with the core's error record or the framework's text. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Without a target the handler gets the event whatever window it was addressed to. */
  listen(event: string, handler: (event: BridgeEvent) => void, target?: WindowLabel): Promise<() => void>;
  /** Registers a callback for streamed messages; the id travels inside command arguments. */
  registerCallback(handler: (message: CallbackMessage) => void): number;
  unregisterCallback(id: number): void;
  readonly window: WindowBridge;
}

let installed: Bridge | null = null;

/** The desktop shell (or a test) installs the bridge before the page scripts run. */
export function installBridge(bridge: Bridge | null): void {
  installed = bridge;
}

export function currentBridge(): Bridge | null {
  return installed;
}
