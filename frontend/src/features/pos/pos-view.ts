/** The views of an outlet's point of sale, chosen on its rail. */
export type PosView = "MENU" | "TABLES" | "ORDERS";
