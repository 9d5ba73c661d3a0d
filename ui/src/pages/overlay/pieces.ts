// A status text built of source words and numbers: each word is translated
// alone, numbers and marks are shown as they are, and a space joins them.
export type Pieces = Array<string | number>;

export const showPieces = (pieces: Pieces, translate: (text: string) => string) =>
  pieces.map((piece) => (typeof piece === "string" && /\p{L}/u.test(piece) ? translate(piece) : String(piece))).join(" ");
