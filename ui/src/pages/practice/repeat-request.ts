// Whether a transcribed answer only asks the interviewer to repeat the
// question, in Indonesian or English whatever the run's language.
const apologies =
  /^(?:(?:maaf|permisi|sorry|pardon|pak|bu|saya (?:kurang|tidak|nggak|tidak begitu) (?:dengar|mendengar)|i (?:didn t hear|couldn t hear|didn t catch) (?:that|the question)) )+/;

const patterns = [
  /^(?:(?:bisa(?:kah)?|boleh(?:kah)?|tolong|mohon|coba|bantu|anda|kamu) )*(?:ulang(?:i|in)?|mengulang(?:i)?|di ?ulang(?:i)?|bacakan ulang)(?: (?:pertanyaan(?:nya)?|soal(?:nya)?|itu|yang tadi))?(?: (?:ini|itu|tadi|sebelumnya))?(?: (?:lagi|sekali lagi))?(?: (?:ya|dong|pak|bu))?$/,
  /^(?:pertanyaan(?:nya)?|soal(?:nya)?)(?: (?:ini|itu|tadi))?(?: (?:bisa(?:kah)?|boleh(?:kah)?|tolong|mohon))? (?:di ?ulang(?:i)?|ulang(?:i)?)(?: (?:lagi|sekali lagi))?(?: (?:ya|dong|pak|bu))?$/,
  /^(?:apa pertanyaan(?:nya)?(?: tadi)?|pertanyaannya apa(?: tadi)?)$/,
  /^(?:(?:can|could|would|will) you )?(?:please )?(?:(?:repeat|replay) (?:the (?:last |previous )?question|that|it)(?: (?:again|one more time))?|(?:say|read) (?:the (?:last |previous )?question|that|it) (?:again|one more time))(?: please)?$/,
  /^(?:(?:can|could|would|will) you )?(?:please )?(?:ask (?:me )?(?:the (?:last |previous )?question|that) again|repeat)(?: please)?$/,
  /^what was (?:the (?:last |previous )?question|that question)$/,
];

export function normaliseAnswer(text: string): string {
  return text
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim()
    .replace(apologies, "");
}

export function isRepeatRequest(answer: string): boolean {
  const text = normaliseAnswer(answer);
  return patterns.some((pattern) => pattern.test(text));
}
