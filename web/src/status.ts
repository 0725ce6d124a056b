// The status bar's message field: the one way the page reports to the user.
import { logLine } from './bridge';
import { ui } from './elements';

// The reason shown after "Imposition failed: " and its siblings: the error's message when it has
// a non-empty one, else the error in text form.
export function reasonText(error: unknown): string {
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return String(error);
}

export function setStatus(text: string): void {
  ui.statusInfo.textContent = text;
  logLine(`plicora: status ${text}`);
}

// A user action's failure: written to the console, shown as "<prefix>: <reason>".
export function reportFailure(prefix: string, error: unknown): void {
  console.error(`plicora: ${prefix}`, error);
  setStatus(`${prefix}: ${reasonText(error)}`);
}
