// English of the practice lobby's texts.
export const practiceLobbyTexts: Record<string, string> = {
  "Ruang latihan": "Practice room",
  "Latih jawaban Anda": "Practice your answers",
  "Jawab pertanyaan pewawancara AI. Tinjau jawaban Anda setelah sesi.": "Answer questions from an AI interviewer. Review your responses after the session.",
  "Buka ruang latihan": "Open practice room",
  "Lihat pratinjau": "Preview room",
  "Pratinjau ruang": "Room preview",
  Pewawancara: "Interviewer",
  Anda: "You",
};
