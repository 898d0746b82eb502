import { useSyncExternalStore } from "react";
import type { CloudHealth } from "./cloud-health-record";
import type { OutboxOperation } from "./outbox-operation";

/**
 * The one cloud health record every screen shows. The root's probe feeds it,
 * and so does every command that went to the cloud: a command that found the
 * cloud unreachable turns it offline at once, one the cloud answered turns it
 * back online, so no screen waits for the next periodic probe to tell. A
 * change left unconfirmed says neither: the probe is asked (cloud-health.ts).
 */

export const UNREACHABLE_MESSAGE = "The cloud API cannot be reached. Local storage remains available.";
export const AVAILABLE_MESSAGE = "The cloud API is available.";

type Listener = () => void;

let health: CloudHealth | null = null;
// Reports are ordered by when their request started: an answer to a request
// that started before the one already shown is older news and is dropped.
let nextTicket = 0;
let shownTicket = -1;
const healthListeners = new Set<Listener>();
const regainedListeners = new Set<Listener>();
const syncListeners = new Set<(operations: OutboxOperation[]) => void>();

/** Taken when a request starts; its report carries it. */
export function cloudRequestTicket(): number {
  nextTicket += 1;
  return nextTicket;
}

function show(next: CloudHealth, ticket: number): boolean {
  if (ticket < shownTicket) return false;
  shownTicket = ticket;
  health = next;
  for (const listener of healthListeners) listener();
  return true;
}

/** The probe's own answer, as it is. */
export function reportCloudHealth(next: CloudHealth, ticket: number): void {
  show(next, ticket);
}

/** A command found the cloud unreachable (or served a saved copy because of it). */
export function reportCloudUnreachable(ticket: number, latencyMs: number): void {
  show({ state: "UNREACHABLE", statusCode: null, latencyMs: wholeMs(latencyMs), message: UNREACHABLE_MESSAGE }, ticket);
}

/**
 * A command got an answer from the cloud. A DEGRADED probe answer stays (the
 * probe knows more about the cloud's health than one request); anything else
 * becomes AVAILABLE, and a change from offline tells the root to check the
 * cloud and send what is queued, as the web view's "online" event does.
 */
export function reportCloudAnswered(ticket: number, latencyMs: number): void {
  if (health?.state === "AVAILABLE" || health?.state === "DEGRADED") {
    if (ticket > shownTicket) shownTicket = ticket;
    return;
  }
  const wasOffline = health?.state === "UNREACHABLE";
  const shown = show({ state: "AVAILABLE", statusCode: null, latencyMs: wholeMs(latencyMs), message: AVAILABLE_MESSAGE }, ticket);
  if (shown && wasOffline) for (const listener of regainedListeners) listener();
}

function wholeMs(value: number): number {
  return Number.isFinite(value) && value > 0 ? Math.round(value) : 0;
}

export function currentCloudHealth(): CloudHealth | null {
  return health;
}

export function subscribeCloudHealth(listener: Listener): () => void {
  healthListeners.add(listener);
  return () => healthListeners.delete(listener);
}

/** Told when a command finds the cloud answering again after it was unreachable. */
export function onCloudRegained(listener: Listener): () => void {
  regainedListeners.add(listener);
  return () => regainedListeners.delete(listener);
}

export function useCloudHealth(): CloudHealth | null {
  return useSyncExternalStore(subscribeCloudHealth, currentCloudHealth, currentCloudHealth);
}

/** True only while the last word on the cloud is that it cannot be reached. */
export function useCloudUnreachable(): boolean {
  return useCloudHealth()?.state === "UNREACHABLE";
}

/** Every finished outbox replay, with the outbox as the run left it. */
export function onOutboxSynced(listener: (operations: OutboxOperation[]) => void): () => void {
  syncListeners.add(listener);
  return () => syncListeners.delete(listener);
}

export function announceOutboxSynced(operations: OutboxOperation[]): void {
  for (const listener of syncListeners) listener(operations);
}

/** Back to the state of a fresh page (tests share one module instance). */
export function resetCloudState(): void {
  health = null;
  nextTicket = 0;
  shownTicket = -1;
  healthListeners.clear();
  regainedListeners.clear();
  syncListeners.clear();
}
