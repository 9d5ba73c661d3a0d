import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { deferred } from "../test/scripted-bridge";
import { useBusyAction } from "./use-busy-action";

describe("useBusyAction", () => {
  it("is busy while the action runs, refuses a second one meanwhile, and shows the success text", async () => {
    const { result } = renderHook(() => useBusyAction());
    const slow = deferred<void>();
    let first!: Promise<boolean>;
    act(() => {
      result.current.setNotice("old notice");
      first = result.current.run(() => slow.promise, "Saved.");
    });
    expect(result.current).toMatchObject({ busy: true, notice: "" });
    let second!: boolean;
    let ran = false;
    await act(async () => {
      second = await result.current.run(async () => { ran = true; });
    });
    expect([second, ran]).toEqual([false, false]);
    await act(async () => {
      slow.resolve();
      expect(await first).toBe(true);
    });
    expect(result.current).toMatchObject({ busy: false, notice: "Saved.", error: "" });
  });

  it("clears the last error, shows the new failure scrubbed, and runs again afterwards", async () => {
    const { result } = renderHook(() => useBusyAction());
    await act(async () => {
      expect(await result.current.run(() => Promise.reject(new Error("see https://example.test/x")), "Saved.")).toBe(false);
    });
    expect(result.current).toMatchObject({ busy: false, error: "see layanan online", notice: "" });
    await act(async () => {
      expect(await result.current.run(async () => {})).toBe(true);
    });
    expect(result.current.error).toBe("");
  });

  it("hands the failure to the screen's own report instead of keeping it", async () => {
    const reported: string[] = [];
    const { result } = renderHook(() => useBusyAction((text) => reported.push(text)));
    await act(async () => {
      await result.current.run(() => Promise.reject({ code: "Storage", messageId: "x", details: "disk full" }));
    });
    expect(reported).toEqual(["disk full"]);
    expect(result.current.error).toBe("");
  });
});
