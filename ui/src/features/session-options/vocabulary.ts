// The transcription vocabulary as typed: comma-separated terms.
export const vocabularyLimit = 560;

/** Trimmed terms, without empty parts and without repeats (the first kept). */
export const parseTerms = (text: string): string[] => [...new Set(text.split(",").map((term) => term.trim()).filter(Boolean))];
