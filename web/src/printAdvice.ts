// What the status says once an output went to the system's print dialog: how to print it so that
// the sheets fold right.
import type { Settings } from './settings';

export type DuplexEdge = 'short' | 'long';

// The booklet and the mini-booklet pair a sheet's faces as when the sheet is turned over about
// its vertical centre line, which is a turn about the short edge exactly when the sheet is wider
// than tall; flipped backs are turned by 180° more, which moves the turn to the other edge. Their
// sheet is wider than tall exactly when `landscape` is off (the paper is laid on its side).
export function duplexEdge(settings: Readonly<Pick<Settings, 'landscape' | 'flipBacks'>>): DuplexEdge {
  return !settings.landscape !== settings.flipBacks ? 'short' : 'long';
}

const SENT = 'Sent to the system print dialog.';

function twoSided(settings: Readonly<Pick<Settings, 'landscape' | 'flipBacks'>>): string {
  return `two-sided, flip on ${duplexEdge(settings)} edge.`;
}

export function printedStatus(settings: Readonly<Settings>): string {
  if (settings.format !== 'booklet' && settings.format !== 'mini') return SENT;
  if (settings.manualDuplex) {
    return `${SENT} Print one-sided: the fronts come first; then turn the printed stack over, put it back in the tray and print the backs.`;
  }
  return `${SENT} Choose ${twoSided(settings)}`;
}

// What the status says once the duplex test sheet went to the print dialog, or else was
// delivered as the file `fileName`.
export function duplexTestStatus(settings: Readonly<Settings>, printed: boolean, fileName: string): string {
  return printed ? `${SENT} Choose ${twoSided(settings)}` : `Print ${fileName} ${twoSided(settings)}`;
}
