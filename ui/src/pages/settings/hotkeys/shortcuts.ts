// The shortcut actions with their labels, and the texts of refused shortcuts.
import { ArrowDown, ArrowLeft, ArrowRight, ArrowUp, Eye, Keyboard, Minus, Plus, Pointer, RotateCcw, ScanLine, Square, Type, type LucideIcon } from "lucide-react";
import type { HotkeyAction, HotkeyBinding, HotkeyConflict } from "../../../foundation/client/records";
import { translateCoreText } from "../../../foundation/dictionary/translator";

export type { HotkeyBinding } from "../../../foundation/client/records";
export interface HotkeyState { bindings: HotkeyBinding[]; conflicts: HotkeyConflict[] }

/** Indonesian label (the dictionary holds the English) and icon per action. */
export const shortcutActions: Record<HotkeyAction, { label: string; icon: LucideIcon }> = {
  forceAnswer: { label: "Jawab pertanyaan terakhir", icon: Keyboard },
  screenSolve: { label: "Bantu soal di layar", icon: ScanLine },
  cancelGeneration: { label: "Hentikan jawaban", icon: Square },
  regenerate: { label: "Buat ulang jawaban", icon: RotateCcw },
  toggleGhost: { label: "Aktif/nonaktif klik tembus", icon: Pointer },
  temporaryInteractive: { label: "Tahan untuk berinteraksi", icon: Pointer },
  toggleHidden: { label: "Tampilkan / sembunyikan overlay", icon: Eye },
  scrollUp: { label: "Gulir ke atas", icon: ArrowUp },
  scrollDown: { label: "Gulir ke bawah", icon: ArrowDown },
  moveUp: { label: "Geser overlay ke atas", icon: ArrowUp },
  moveDown: { label: "Geser overlay ke bawah", icon: ArrowDown },
  moveLeft: { label: "Geser overlay ke kiri", icon: ArrowLeft },
  moveRight: { label: "Geser overlay ke kanan", icon: ArrowRight },
  increaseOpacity: { label: "Tambah opasitas", icon: Plus },
  decreaseOpacity: { label: "Kurangi opasitas", icon: Minus },
  increaseTextSize: { label: "Perbesar teks", icon: Type },
  decreaseTextSize: { label: "Perkecil teks", icon: Type },
};

type Translate = (text: string) => string;

/** The one error of a refused save: every conflict with its alternative. */
export const refusalText = (conflicts: HotkeyConflict[], t: Translate) =>
  conflicts.map((c) => `${c.requestedCombo}: ${translateCoreText(c.errorMessage)}. ${t("Alternatif")}: ${c.suggestedAlternative}`).join(" ");

/** The notice of one conflict in the shown state. */
export const conflictText = (c: HotkeyConflict, t: Translate) => `${c.requestedCombo}: ${translateCoreText(c.errorMessage)}. ${t("Coba")} ${c.suggestedAlternative}`;

const comboKey = (combo: string) => combo.toLowerCase().split("+").map((k) => k.trim()).sort().join("+");

/**
 * The refusal of a combination another action of ours already holds, naming that
 * action in the interface language; null when no other action holds it.
 */
export function heldByText(bindings: HotkeyBinding[], action: string, combo: string, t: Translate): string | null {
  const holder = bindings.find((b) => b.action !== action && b.combo !== "" && comboKey(b.combo) === comboKey(combo));
  if (!holder) return null;
  const label = shortcutActions[holder.action]?.label ?? holder.action;
  return `${combo.trim()} ${t("sudah dipakai untuk")} "${t(label)}". ${t("Pilih kombinasi lain atau ubah pintasan itu dahulu.")}`;
}

export function readHotkeyState(value: unknown): HotkeyState {
  const record = typeof value === "object" && value !== null ? (value as Partial<HotkeyState>) : {};
  return { bindings: Array.isArray(record.bindings) ? record.bindings : [], conflicts: Array.isArray(record.conflicts) ? record.conflicts : [] };
}
