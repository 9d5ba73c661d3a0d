import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { placeSelectPanel } from "./placement";

let Select: typeof import("./Select").Select;

beforeEach(async () => {
  await freshPage(null);
  ({ Select } = await import("./Select"));
});
afterEach(cleanup);

describe("placement", () => {
  const viewport = { width: 1000, height: 800 };
  it.each([
    { name: "below a trigger with room", trigger: { left: 100, top: 100, bottom: 136, width: 300 }, expected: { left: 100, width: 300, top: 140, maxHeight: 340 } },
    { name: "at least 220 wide", trigger: { left: 100, top: 100, bottom: 136, width: 120 }, expected: { width: 220 } },
    { name: "pulled in from the right edge", trigger: { left: 900, top: 100, bottom: 136, width: 200 }, expected: { left: 772, width: 220 } },
    { name: "upward when 150 px above the bottom", trigger: { left: 10, top: 614, bottom: 650, width: 300 }, expected: { bottom: 190, maxHeight: 340 } },
    { name: "below when above is smaller", trigger: { left: 10, top: 40, bottom: 76, width: 300 }, expected: { top: 80, maxHeight: 340 } },
    { name: "at least 80 high", trigger: { left: 10, top: 20, bottom: 760, width: 300 }, expected: { top: 764, maxHeight: 80 } },
  ])("$name", ({ trigger, expected }) => {
    expect(placeSelectPanel(trigger, viewport)).toMatchObject(expected);
  });

  it("never exceeds the window width less 16", () => {
    expect(placeSelectPanel({ left: 0, top: 0, bottom: 30, width: 600 }, { width: 200, height: 800 })).toMatchObject({ width: 184, left: 8 });
  });
});

const options = (n: number, disabled: number[] = []) =>
  Array.from({ length: n }, (_, i) => (
    <option key={i} value={`v${i}`} disabled={disabled.includes(i)}>
      Pilihan {i}
    </option>
  ));

const trigger = () => screen.getByRole("combobox");
const panel = () => document.querySelector(".select-popover") as HTMLElement;
const cursorText = () => document.querySelector('[data-cursor="true"]')?.textContent;

describe("keyboard", () => {
  it("wraps the cursor over enabled options and chooses with Enter, firing a bubbling change", () => {
    const onChange = vi.fn();
    const onFormChange = vi.fn();
    render(
      <form onChange={onFormChange}>
        <Select onChange={(e) => onChange(e.target.value)}>
          {options(4, [3])}
        </Select>
      </form>,
    );
    expect(trigger().textContent).toBe("Pilihan 0");
    fireEvent.keyDown(trigger(), { key: "ArrowUp" });
    expect(cursorText()).toBe("Pilihan 0");
    fireEvent.keyDown(panel(), { key: "ArrowUp" });
    expect(cursorText()).toBe("Pilihan 2");
    fireEvent.keyDown(panel(), { key: "ArrowDown" });
    expect(cursorText()).toBe("Pilihan 0");
    fireEvent.keyDown(panel(), { key: "End" });
    fireEvent.keyDown(panel(), { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith("v2");
    expect(onFormChange).toHaveBeenCalled();
    expect(panel()).toBeNull();
    expect(trigger().textContent).toBe("Pilihan 2");
    expect(document.activeElement).toBe(trigger());
  });

  it("opens with End on the last enabled option, and closes on Escape without going further", () => {
    const outer = vi.fn();
    render(
      <div onKeyDown={outer}>
        <Select defaultValue="v1">{options(5, [4])}</Select>
      </div>,
    );
    fireEvent.keyDown(trigger(), { key: "End" });
    expect(cursorText()).toBe("Pilihan 3");
    outer.mockClear();
    fireEvent.keyDown(panel(), { key: "Escape" });
    expect(panel()).toBeNull();
    expect(outer).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger());
  });

  it("shows the search field from nine options, filters, and refuses to choose nothing", () => {
    const onChange = vi.fn();
    const { rerender } = render(<Select onChange={onChange}>{options(8)}</Select>);
    fireEvent.click(trigger());
    expect(document.querySelector(".select-search")).toBeNull();
    expect(document.activeElement).toBe(panel());
    fireEvent.click(trigger());

    rerender(<Select onChange={onChange}>{options(12)}</Select>);
    fireEvent.click(trigger());
    const search = screen.getByRole("searchbox", { name: "Search options" });
    expect(document.activeElement).toBe(search);
    fireEvent.change(search, { target: { value: "PILIHAN 1" } });
    expect([...document.querySelectorAll(".select-option")].map((o) => o.textContent)).toEqual(["Pilihan 1", "Pilihan 10", "Pilihan 11"]);
    expect(cursorText()).toBe("Pilihan 1");
    fireEvent.keyDown(search, { key: " " });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(search, { target: { value: "zzz" } });
    expect(screen.getByText("No matching options")).toBeTruthy();
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onChange).not.toHaveBeenCalled();
  });

  it("closes on a press outside, and shows an empty trigger with no enabled options", () => {
    render(<Select>{options(2, [0, 1])}</Select>);
    expect(trigger().textContent).toBe("");
    fireEvent.click(trigger());
    expect(panel()).not.toBeNull();
    fireEvent.pointerDown(document.body);
    expect(panel()).toBeNull();
  });

  it("drops its tooltip while its own list is open", () => {
    render(<Select value="b"><option value="a">A</option><option value="b">B</option></Select>);
    expect(trigger().title).toBe("B");
    fireEvent.click(trigger());
    expect(trigger().hasAttribute("title")).toBe(false);
    fireEvent.pointerDown(document.body);
    expect(trigger().title).toBe("B");
  });

  it("reads options through groups, a disabled group disabling its options", () => {
    render(
      <Select value="b">
        <optgroup label="G" disabled>
          <option value="a">A</option>
        </optgroup>
        <option value="b">B</option>
      </Select>,
    );
    expect(trigger().textContent).toBe("B");
    fireEvent.click(trigger());
    expect(screen.getByRole("option", { name: "A" }).getAttribute("aria-disabled")).toBe("true");
    expect(screen.getByRole("option", { name: "B" }).getAttribute("aria-selected")).toBe("true");
    fireEvent.click(screen.getByRole("option", { name: "A" }));
    expect(trigger().textContent).toBe("B");
    expect(panel()).not.toBeNull();
  });
});
