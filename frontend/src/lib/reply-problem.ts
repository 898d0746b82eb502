import type { z } from "zod";

// A reply of the wrong shape is told in one short sentence: where in the
// reply the first problem sits and what was expected there. The validator's
// full list can run to tens of kilobytes for a long reply and means nothing
// to the person at the desk.
const MAX_PATH = 60;
const MAX_DETAIL = 100;

function pathText(path: readonly PropertyKey[]): string {
  let text = "";
  for (const key of path) {
    if (typeof key === "number") text += `[${key}]`;
    else text += text === "" ? String(key) : `.${String(key)}`;
  }
  // The end of a long path names the member; its start is the list it sits in.
  return text.length > MAX_PATH ? `…${text.slice(text.length - MAX_PATH + 1)}` : text;
}

function shortened(text: string, limit: number): string {
  const line = text.replace(/\s+/g, " ").trim();
  return line.length > limit ? `${line.slice(0, limit - 1)}…` : line;
}

/**
 * "The reply from the desktop service could not be used: at categories[0].items[2].price, expected a decimal number."
 * At most about 200 characters, whatever the reply held.
 */
export function replyProblemText(error: z.ZodError): string {
  const first = error.issues[0];
  if (first === undefined) return "The reply from the desktop service could not be used.";
  const where = first.path.length === 0 ? "" : `at ${pathText(first.path)}, `;
  const detail = shortened(first.message, MAX_DETAIL).replace(/[.]$/, "");
  return `The reply from the desktop service could not be used: ${where}${detail.charAt(0).toLowerCase()}${detail.slice(1)}.`;
}
