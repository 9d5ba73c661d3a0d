// The assistant's ten modes, in their order, with their Indonesian source texts.
import type { AssistantMode } from "../../foundation/client/records";

export interface ModeEntry {
  mode: AssistantMode;
  label: string;
  description: string;
  detail: string;
}

export const assistantModes: readonly ModeEntry[] = [
  { mode: "interview", label: "Interview", description: "Jawaban personal, dua bahasa.", detail: "Dengarkan pertanyaan, baca jawaban sesuai pengalaman Anda, dan lihat terjemahannya." },
  { mode: "meeting", label: "Catat rapat", description: "Transkrip, keputusan, tindak lanjut.", detail: "Catat pembicaraan dari audio sistem dan mikrofon opsional. Simpan transkrip dan rangkuman ke riwayat." },
  { mode: "teleprompter", label: "Teleprompter", description: "Baca teks sendiri. Tanpa AI.", detail: "Tempel naskah Anda, atur ukuran teks dan kecepatan, lalu baca dari overlay. Tidak memerlukan AI." },
  { mode: "technical", label: "Interview teknis", description: "Coding, algoritma, Screen Solve.", detail: "Pilih bahasa pemrograman. Gunakan Screen Solve saat sesi aktif untuk menganalisis soal yang tampil di layar." },
  { mode: "translate", label: "Terjemahan", description: "Pahami percakapan lintas bahasa.", detail: "Terjemahkan ucapan dari audio sistem tanpa membuat jawaban atas nama Anda." },
  { mode: "sales", label: "Negosiasi", description: "Template tanggapan penawaran.", detail: "Gunakan referensi produk untuk menyusun tanggapan. Harga, diskon, dan janji tetap perlu Anda periksa." },
  { mode: "client", label: "Klien", description: "Scope, revisi, dan tenggat.", detail: "Bantu respons percakapan proyek berdasarkan konteks dan kesepakatan yang tersedia." },
  { mode: "presentation", label: "Tanya jawab materi", description: "Template jawaban dari materi.", detail: "Pilih referensi materi untuk membantu tanya jawab. Periksa fakta dan sumber sebelum menyampaikan jawaban." },
  { mode: "support", label: "Support", description: "Template tanggapan pelanggan.", detail: "Pilih SOP sebagai referensi tanggapan. Anda tetap memeriksa kebijakan dan menentukan eskalasi." },
  { mode: "casual", label: "Percakapan", description: "Respons santai dan natural.", detail: "Bantu menyusun tanggapan yang singkat dan sesuai konteks percakapan." },
];

export const modeEntry = (mode: AssistantMode) => assistantModes.find((m) => m.mode === mode) ?? assistantModes[0];

/** The label of the answer language's picker, which names what the mode writes. */
export const answerLanguageLabel = (mode: AssistantMode) =>
  mode === "meeting" ? "Bahasa catatan" : mode === "translate" ? "Terjemahkan ke" : "Bahasa jawaban AI";
