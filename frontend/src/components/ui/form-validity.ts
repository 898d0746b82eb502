/**
 * Runs the page's own constraint checks before a form's handler and shows the
 * first problem in the browser's own way. Minimum lengths are checked here as
 * well: the browser enforces them only on text a person typed, not on a value
 * that was prefilled or set by script.
 */
export function formIsValid(form: HTMLFormElement): boolean {
  for (const element of Array.from(form.elements)) {
    if (!(element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)) continue;
    const minimum = element.minLength;
    const length = element.value.length;
    element.setCustomValidity(
      minimum > 0 && length > 0 && length < minimum
        ? `Please use at least ${minimum} characters (you are currently using ${length}).`
        : "",
    );
  }
  return form.reportValidity();
}
