// The rules of the new-ticket form that the core checks too, counted the way
// the core counts: characters as code points, the contact in UTF-8 bytes.
export const maxSubjectChars = 120;
export const minSubjectChars = 3;
export const maxBodyChars = 4000;
export const maxContactBytes = 160;

export const countChars = (text: string) => [...text].length;
export const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

const emailShape = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const phoneShape = /^[0-9 +()-]+$/;

/** Empty, an e-mail shape, or a phone number of 7 to 15 digits; and within the byte limit. */
export function validContact(contact: string): boolean {
  if (contact === "") return true;
  if (utf8Bytes(contact) > maxContactBytes) return false;
  if (emailShape.test(contact)) return true;
  if (!phoneShape.test(contact)) return false;
  const digits = contact.replace(/[^0-9]/g, "").length;
  return digits >= 7 && digits <= 15;
}

export function validSubject(subject: string): boolean {
  const length = countChars(subject.trim());
  return length >= minSubjectChars && length <= maxSubjectChars && countChars(subject) <= maxSubjectChars;
}
