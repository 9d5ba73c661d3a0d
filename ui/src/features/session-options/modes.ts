// The assistant's ten modes, in their order, with their Indonesian source texts.
import type { AssistantMode } from "../../foundation/client/records";

export interface ModeEntry {
  mode: AssistantMode;
  label: string;
  description: string;
}

export const assistantModes: readonly ModeEntry[] = [
  { mode: "interview", label: "Interview", description: "Jawaban personal, dua bahasa." },
  { mode: "meeting", label: "Catat rapat", description: "Transkrip, keputusan, tindak lanjut." },
  { mode: "teleprompter", label: "Teleprompter", description: "Baca teks sendiri. Tanpa AI." },
  { mode: "technical", label: "Interview teknis", description: "Coding, algoritma, Screen Solve." },
  { mode: "translate", label: "Terjemahan", description: "Pahami percakapan lintas bahasa." },
  { mode: "sales", label: "Negosiasi", description: "Template tanggapan penawaran." },
  { mode: "client", label: "Klien", description: "Scope, revisi, dan tenggat." },
  { mode: "presentation", label: "Tanya jawab materi", description: "Template jawaban dari materi." },
  { mode: "support", label: "Support", description: "Template tanggapan pelanggan." },
  { mode: "casual", label: "Percakapan", description: "Respons santai dan natural." },
];

export const modeEntry = (mode: AssistantMode) => assistantModes.find((m) => m.mode === mode) ?? assistantModes[0];
