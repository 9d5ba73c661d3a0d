import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { freshPage } from "../../../test/fresh-page";

let Notice: typeof import("./Notice").Notice;

beforeEach(async () => {
  await freshPage(null);
  ({ Notice } = await import("./Notice"));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it("shows one notice for a text shown by two views; dismissing hides both until both are gone", () => {
  const two = (
    <>
      <Notice role="alert">Gagal <b>menyimpan</b></Notice>
      <Notice className="error">Gagal menyimpan</Notice>
    </>
  );
  const { rerender } = render(two);
  expect(screen.getAllByRole("alert")).toHaveLength(1);
  expect(document.querySelector(".notice-stack .toast-item.toast-error .toast-copy")?.textContent).toBe("Gagal menyimpan");

  fireEvent.click(screen.getByRole("button", { name: "Dismiss notification" }));
  expect(screen.queryAllByRole("alert")).toHaveLength(0);
  rerender(<Notice role="alert">Gagal menyimpan</Notice>);
  expect(screen.queryAllByRole("alert")).toHaveLength(0);

  rerender(<></>);
  rerender(<Notice role="alert">Gagal menyimpan</Notice>);
  expect(screen.getAllByRole("alert")).toHaveLength(1);
});

it.each([
  { role: undefined, className: "notice success", kind: "success", roleShown: "status" },
  { role: undefined, className: "message", kind: "success", roleShown: "status" },
  { role: undefined, className: undefined, kind: "info", roleShown: "status" },
  { role: "alert", className: "notice success", kind: "error", roleShown: "alert" },
])("$className / $role is a $kind notice", ({ role, className, kind, roleShown }) => {
  render(<Notice role={role} className={className}>Teks</Notice>);
  const item = screen.getByRole(roleShown);
  expect(item.classList).toContain(`toast-${kind}`);
});

it("dismisses a success notice after five seconds, restarting when the text changes; errors stay", () => {
  vi.useFakeTimers();
  const { rerender } = render(
    <>
      <Notice className="success">Tersimpan</Notice>
      <Notice role="alert">Gagal</Notice>
    </>,
  );
  act(() => vi.advanceTimersByTime(4_000));
  rerender(
    <>
      <Notice className="success">Tersimpan lagi</Notice>
      <Notice role="alert">Gagal</Notice>
    </>,
  );
  act(() => vi.advanceTimersByTime(4_000));
  expect(screen.getByRole("status").textContent).toContain("Tersimpan lagi");
  act(() => vi.advanceTimersByTime(1_000));
  expect(screen.queryByRole("status")).toBeNull();
  act(() => vi.advanceTimersByTime(60_000));
  expect(screen.getByRole("alert")).toBeTruthy();
});

it("drops a × button of the content and recreates a removed stack", () => {
  render(<Notice>Info <button>×</button><a href="#x">link</a></Notice>);
  expect(screen.getAllByRole("button")).toHaveLength(1);
  cleanup();
  document.querySelector(".notice-stack")?.remove();
  render(<Notice>Lagi</Notice>);
  expect(document.querySelector(".notice-stack .toast-item")).not.toBeNull();
});

it("closes with the owner's name and tells the owner, so its text is cleared", () => {
  const onDismiss = vi.fn();
  render(<Notice role="alert" dismissLabel="Tutup pesan" onDismiss={onDismiss}>Gagal</Notice>);
  fireEvent.click(screen.getByRole("button", { name: "Tutup pesan" }));
  expect(onDismiss).toHaveBeenCalledTimes(1);
  expect(screen.queryByRole("alert")).toBeNull();
});

it("renders outside text as text", () => {
  render(<Notice role="alert">{'<img src=x onerror="alert(1)">'}</Notice>);
  expect(document.querySelector(".notice-stack img")).toBeNull();
  expect(screen.getByRole("alert").textContent).toContain('<img src=x onerror="alert(1)">');
});
