// Text from the cloud set inside a sentence of the app's own, as plain text
// (a notice, a tooltip, an option of a select), where no <bdi> element can
// hold it: first-strong isolate … pop directional isolate. An override, an
// embedding or an isolate opened inside the data then ends with it instead
// of reversing or pulling in the words around it.
const ISOLATE_INITIATORS = new Set(["\u2066", "\u2067", "\u2068"]);
const POP_DIRECTIONAL_ISOLATE = "\u2069";

export function isolate(text: string): string {
  // A pop the data did not open would close this isolate early; one it
  // opened and left open would take this isolate's own pop.
  let open = 0;
  let balanced = "";
  for (const character of text) {
    if (ISOLATE_INITIATORS.has(character)) open += 1;
    else if (character === POP_DIRECTIONAL_ISOLATE) {
      if (open === 0) continue;
      open -= 1;
    }
    balanced += character;
  }
  return `\u2068${balanced}${POP_DIRECTIONAL_ISOLATE.repeat(open)}${POP_DIRECTIONAL_ISOLATE}`;
}

/** The text without bidi isolate marks: the words as a reader sees them. */
export function withoutIsolates(text: string): string {
  return text.replace(/[\u2066-\u2069]/g, "");
}

/**
 * An element's text as plain text (for a tooltip), every <bdi> in it kept
 * isolated as it was drawn.
 */
export function isolatedTextOf(node: Node): string {
  let text = "";
  for (const child of node.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) text += child.textContent ?? "";
    else if (child.nodeName === "BDI") text += isolate(isolatedTextOf(child));
    else text += isolatedTextOf(child);
  }
  return text;
}
