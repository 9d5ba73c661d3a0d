/**
 * What a screen embedding a panel asks of it before moving on: filled by the
 * panel, false while it is busy, else whether nothing is left unsaved.
 */
export interface SavePendingHandle {
  current: (() => Promise<boolean>) | null;
}
