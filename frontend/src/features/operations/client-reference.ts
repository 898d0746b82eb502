import type { OperationalMutationInput } from "./operations-schemas";

/**
 * The mutation with a client reference of its own, drawn when an entry is
 * first sent and kept with it for a repeat after an unknown outcome (the
 * backend queues it under that reference and the cloud recognises it), so
 * that a repeat is never a second entry.
 */
export function withClientReference(mutation: OperationalMutationInput): OperationalMutationInput {
  return { ...mutation, payload: { ...mutation.payload, clientReference: crypto.randomUUID() } };
}
