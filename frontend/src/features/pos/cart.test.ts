import { describe, expect, it } from "vitest";
import { cartTotal, changeCartQuantity, isSoldOut, type Cart } from "./cart";
import type { PosMenuItem } from "./cart";

const item = (id: string, changes: Partial<PosMenuItem> = {}): PosMenuItem => ({
  id,
  name: id,
  price: "1500",
  description: undefined,
  imageUrl: undefined,
  ...changes,
});

function apply(start: Cart, steps: Array<[PosMenuItem, number]>): Cart {
  return steps.reduce((cart, [entry, delta]) => changeCartQuantity(cart, entry, delta), start);
}

describe("changeCartQuantity", () => {
  const capped = item("suya", { stockControlled: true, availableQuantity: "3" });
  const free = item("water");
  const noStockFigure = item("pepper-soup", { stockControlled: true, availableQuantity: null });

  it.each([
    ["stops at the available stock", [[capped, 1], [capped, 1], [capped, 1], [capped, 1]], [["suya", 3]]],
    ["has no cap without stock control", [[free, 1], [free, 1], [free, 1], [free, 1], [free, 1]], [["water", 5]]],
    ["takes nothing when the stock figure is absent", [[noStockFigure, 1]], []],
    ["drops a line at zero", [[free, 1], [free, -1]], []],
    ["never goes below zero", [[free, -1]], []],
    ["puts a re-added item at the end", [[free, 1], [capped, 1], [free, -1], [free, 1]], [["suya", 1], ["water", 1]]],
  ] as const)("%s", (_case, steps, expected) => {
    const cart = apply([], steps as unknown as Array<[PosMenuItem, number]>);
    expect(cart.map((line) => [line.item.id, line.quantity])).toEqual(expected);
  });

  it("keeps the same cart when a cap refuses, so nothing re-renders", () => {
    const full = apply([], [[capped, 3]]);
    expect(changeCartQuantity(full, capped, 1)).toBe(full);
  });

  it("counts the total from text prices times quantities", () => {
    const cart = apply([], [[item("a", { price: "1250.50" }), 2], [item("b", { price: 300 as unknown as string }), 3]]);
    expect(cartTotal(cart)).toBe(3401);
  });

  it.each([
    [{ stockControlled: true, availableQuantity: "0" }, true],
    [{ stockControlled: true, availableQuantity: undefined }, true],
    [{ stockControlled: true, availableQuantity: "0.5" }, false],
    [{ stockControlled: false, availableQuantity: "0" }, false],
  ])("sold out for %o: %s", (changes, expected) => {
    expect(isSoldOut(item("x", changes))).toBe(expected);
  });
});
