// The client reference of a stay's Owner/MD transfer, kept from the first
// attempt until the cloud confirms one: a repeat after a failed or unanswered
// attempt is then the same transfer to the cloud, never a second posting. It
// lives outside the screens so that leaving the form, the folio or the front
// desk and coming back keeps it.
const references = new Map<string, string>();

export function ownerHouseTransferReference(stayId: string): string {
  let reference = references.get(stayId);
  if (reference === undefined) {
    reference = crypto.randomUUID();
    references.set(stayId, reference);
  }
  return reference;
}

/** The stay's transfer was confirmed: the next one is a new transfer. */
export function ownerHouseTransferConfirmed(stayId: string, reference: string): void {
  if (references.get(stayId) === reference) references.delete(stayId);
}
