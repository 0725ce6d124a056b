// What the status says once an output went to the system's print dialog: how to print it so that
// each back lands behind its front.
import type { Settings } from './settings';

export type DuplexEdge = 'short' | 'long';

type SheetSettings = Pick<Settings, 'format' | 'landscape' | 'flipBacks'>;

function isBooklet(format: string): boolean {
  return format === 'booklet' || format === 'mini';
}

// The booklets lay the paper on its side unless `landscape` is on; the grids stand it up unless
// it is on.
function sheetIsWide(settings: Readonly<SheetSettings>): boolean {
  return isBooklet(settings.format) !== settings.landscape;
}

// Every two-sided layout pairs a sheet's faces as when the sheet is turned over about its
// vertical centre line, which is a turn about the short edge exactly when the sheet is wider than
// tall; the booklets' flipped backs are turned by 180° more, which moves the turn to the other edge.
export function duplexEdge(settings: Readonly<SheetSettings>): DuplexEdge {
  const flipped = isBooklet(settings.format) && settings.flipBacks;
  return sheetIsWide(settings) !== flipped ? 'short' : 'long';
}

// Whether the output is made to be printed on both sides of the paper.
function isTwoSided(settings: Readonly<Settings>): boolean {
  if (isBooklet(settings.format)) return true;
  return (settings.format === 'cutstack' || settings.format === 'repeat') && settings.doubleSided;
}

const SENT = 'Sent to the system print dialog.';

function twoSided(settings: Readonly<SheetSettings>): string {
  return `two-sided, flip on ${duplexEdge(settings)} edge.`;
}

export function printedStatus(settings: Readonly<Settings>): string {
  if (!isTwoSided(settings)) return SENT;
  if (isBooklet(settings.format) && settings.manualDuplex) {
    return `${SENT} Print one-sided: the fronts come first; then turn the printed stack over, put it back in the tray and print the backs.`;
  }
  return `${SENT} Choose ${twoSided(settings)}`;
}

// What the status says once the duplex test sheet went to the print dialog, or else was
// delivered as the file `fileName`. The test sheet is a booklet sheet.
export function duplexTestStatus(settings: Readonly<SheetSettings>, printed: boolean, fileName: string): string {
  const advice = twoSided({ ...settings, format: 'booklet' });
  return printed ? `${SENT} Choose ${advice}` : `Print ${fileName} ${advice}`;
}
