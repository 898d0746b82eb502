import type { OperationalMutationInput } from "./operations-schemas";

// The kinds whose cloud route recognises a repeat by the payload's client reference.
const REFERENCED_KINDS: ReadonlySet<OperationalMutationInput["kind"]> = new Set(["RESERVATION_CREATE", "INVENTORY_MOVEMENT"]);

/**
 * The mutation with a client reference of its own, drawn once when a form is
 * first sent and kept with it for every repeat of that same form (the backend
 * queues it under that reference), so that a repeat is never a second entry.
 */
export function withClientReference(mutation: OperationalMutationInput): OperationalMutationInput {
  if (!REFERENCED_KINDS.has(mutation.kind)) return mutation;
  return { ...mutation, payload: { ...mutation.payload, clientReference: crypto.randomUUID() } };
}
