import { describe, expect, it } from "vitest";
import { heldByText, type HotkeyBinding } from "./shortcuts";

const bindings: HotkeyBinding[] = [
  { action: "toggleHidden", combo: "Ctrl+Alt+H", defaultCombo: "Ctrl+Alt+H" },
  { action: "screenSolve", combo: "Ctrl+Alt+S", defaultCombo: "Ctrl+Alt+S" },
  { action: "scrollUp", combo: "", defaultCombo: "" },
];
const english = (text: string) => ({ "sudah dipakai untuk": "is already used by", "Tampilkan / sembunyikan overlay": "Show / hide overlay" })[text] ?? text;

describe("heldByText", () => {
  it.each([
    ["another action's combination", "Ctrl+Alt+H", 'Ctrl+Alt+H is already used by "Show / hide overlay".'],
    ["the same keys in another order and case", "alt+ctrl+h", 'alt+ctrl+h is already used by "Show / hide overlay".'],
    ["the action's own combination", "Ctrl+Alt+S", null],
    ["a free combination", "Ctrl+Alt+J", null],
    ["an unbound action's empty combination", "", null],
  ])("%s", (_, combo, start) => {
    const text = heldByText(bindings, "screenSolve", combo, english);
    if (start === null) expect(text).toBeNull();
    else expect(text?.startsWith(start)).toBe(true);
  });
});
