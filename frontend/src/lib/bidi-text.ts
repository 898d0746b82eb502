// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE: what <bdi>
// does, for places that take only text (an option's label). Cloud data in
// them cannot reorder the app's words around it, whatever controls it holds.
const FIRST_STRONG_ISOLATE = "\u2068";
const POP_DIRECTIONAL_ISOLATE = "\u2069";

/** The text set apart from its surroundings for the bidirectional algorithm. */
export function isolateText(text: string): string {
  return FIRST_STRONG_ISOLATE + text + POP_DIRECTIONAL_ISOLATE;
}

/** The text without the isolates isolateText adds (for reading a label back). */
export function withoutIsolates(text: string): string {
  return text.replaceAll(FIRST_STRONG_ISOLATE, "").replaceAll(POP_DIRECTIONAL_ISOLATE, "");
}
