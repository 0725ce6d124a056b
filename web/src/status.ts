// The status bar's message field: the one way the page reports to the user; and the Undo button
// beside a message whose action can be taken back.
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

// A failure stands out in the theme's error colour and is announced at once; any other message
// returns the field to its normal look and is announced when the reader is idle.
export type StatusKind = 'info' | 'error';

export function setStatus(text: string, kind: StatusKind = 'info'): void {
  withdrawUndo();
  const field = ui.statusInfo;
  field.classList.toggle('is-error', kind === 'error');
  field.setAttribute('role', kind === 'error' ? 'alert' : 'status');
  field.setAttribute('aria-live', kind === 'error' ? 'assertive' : 'polite');
  field.textContent = text;
  logLine(`plicora: status ${text}`);
}

// A user action's failure: written to the console, shown as "<prefix>: <reason>".
export function reportFailure(prefix: string, error: unknown): void {
  console.error(`plicora: ${prefix}`, error);
  setStatus(`${prefix}: ${reasonText(error)}`, 'error');
}

const UNDO_CLASS = 'status-undo';

// A message about something that can be taken back, with an "Undo" button (`buttonId`) beside it
// until the next message or the next action (`withdrawUndo`).
export function offerUndo(text: string, buttonId: string, undo: () => void): void {
  setStatus(text);
  const button = document.createElement('button');
  button.type = 'button';
  button.id = buttonId;
  button.className = `btn btn-quiet ${UNDO_CLASS}`;
  button.textContent = 'Undo';
  button.addEventListener('click', () => {
    withdrawUndo();
    undo();
  });
  ui.statusInfo.after(button);
}

export function withdrawUndo(): void {
  ui.statusInfo.parentElement?.querySelector(`.${UNDO_CLASS}`)?.remove();
}
