import { readDecimal } from "../../lib/decimal-text";
import type { PosBootstrap } from "./pos-commands";

export type PosMenuItem = PosBootstrap["categories"][number]["items"][number];

export interface CartLine {
  item: PosMenuItem;
  quantity: number;
}

/** Cart lines in the order their items were first added. */
export type Cart = readonly CartLine[];

/**
 * An amount or quantity as a number: the replies' money texts are checked
 * decimals already; a typed amount that is not one counts 0.
 */
export function toNumber(text: string | number | null | undefined): number {
  return readDecimal(typeof text === "string" ? text.trim() : text) ?? 0;
}

/** The most of an item the cart may hold; no cap for an item without stock control. */
export function stockCap(item: PosMenuItem): number {
  return item.stockControlled ? toNumber(item.availableQuantity) : Number.POSITIVE_INFINITY;
}

export function isSoldOut(item: PosMenuItem): boolean {
  return item.stockControlled === true && stockCap(item) <= 0;
}

/**
 * Adds delta to the item's line: at zero or below the line goes; beyond the
 * stock of a stock-controlled item nothing changes.
 */
export function changeCartQuantity(cart: Cart, item: PosMenuItem, delta: number): Cart {
  const current = cart.find((line) => line.item.id === item.id)?.quantity ?? 0;
  const next = current + delta;
  if (next <= 0) return cart.filter((line) => line.item.id !== item.id);
  if (next > stockCap(item)) return cart;
  if (current === 0) return [...cart, { item, quantity: next }];
  return cart.map((line) => (line.item.id === item.id ? { ...line, quantity: next } : line));
}

export function cartQuantity(cart: Cart, itemId: string): number {
  return cart.find((line) => line.item.id === itemId)?.quantity ?? 0;
}

export function cartTotal(cart: Cart): number {
  return cart.reduce((sum, line) => sum + toNumber(line.item.price) * line.quantity, 0);
}

export function cartUnits(cart: Cart): number {
  return cart.reduce((sum, line) => sum + line.quantity, 0);
}
