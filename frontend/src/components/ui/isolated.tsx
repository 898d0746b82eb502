import { createElement, Fragment, type ReactNode } from "react";

/**
 * A sentence of the app's own words with cloud data set in it, each piece of
 * data in its own <bdi>: a right-to-left override in a table or guest name
 * then stays inside the name instead of reordering the sentence around it.
 * isolated`Order ${order.orderNumber} was voided.`
 */
export function isolated(words: TemplateStringsArray, ...data: ReadonlyArray<string | number>): ReactNode {
  const parts: ReactNode[] = [];
  words.forEach((text, index) => {
    if (text !== "") parts.push(text);
    if (index < data.length) parts.push(createElement("bdi", null, String(data[index])));
  });
  return createElement(Fragment, null, ...parts);
}
