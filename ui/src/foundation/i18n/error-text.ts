// One display text for any failure, and the scrubber every shown error passes.
import type { Locale } from "../client/records";
import { translateCoreText } from "../dictionary/translator";
import { currentLocale } from "./locale-store";
import { genericErrorText, tError } from "./translate";

const unknownFailure = "Operasi gagal. Coba lagi.";

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

// The address a browser could not be opened on, which the user may copy.
function unopenedAddress(failure: unknown): string | null {
  if (!isObject(failure) || failure.code !== "Browser" || typeof failure.details !== "string") return null;
  return /^https:\/\/\S+$/.test(failure.details) ? failure.details : null;
}

/** A text the core wrote, in the page's language. */
const coreText = (text: string, tag?: string) => translateCoreText(text, (tag ?? currentLocale()) as Locale);

export function errorText(failure: unknown, tag?: string): string {
  if (failure instanceof Error) return coreText(failure.message, tag);
  const address = unopenedAddress(failure);
  if (address) return `${tError("error.account.Browser", undefined, tag)} ${address}`;
  if (isObject(failure) && typeof failure.messageId === "string") {
    // A failed exchange shows the catalogue's network text; the transport's own words are for the log.
    if (failure.code === "Network") return tError(failure.messageId, tError("error.Network", undefined, tag), tag);
    const details = typeof failure.details === "string" && failure.details !== "" ? coreText(failure.details, tag) : undefined;
    return tError(failure.messageId, details ?? genericErrorText(failure.messageId, tag), tag);
  }
  if (isObject(failure) && typeof failure.message === "string") return coreText(failure.message, tag);
  if (typeof failure === "string") return coreText(failure, tag);
  return unknownFailure;
}

/** Replaces web addresses and the names of the AI services and their models with neutral words. */
export function scrubText(text: string): string {
  return text
    .replace(/https?:\/\/[^\s)]*/gi, "layanan online")
    .replace(/\bopenai\b/gi, "layanan AI")
    .replace(/\bwhisper\b/gi, "transkripsi lokal")
    .replace(/\bgpt-[\w.-]+/gi, "model AI");
}

export function scrubbedErrorText(failure: unknown, tag?: string): string {
  // The address stays whole: it is what the user opens by hand.
  const address = unopenedAddress(failure);
  if (address) return `${scrubText(tError("error.account.Browser", undefined, tag))} ${address}`;
  return scrubText(errorText(failure, tag));
}
