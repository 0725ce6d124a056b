// What the status says once an output went to the system's print dialog or the PDF application:
// how to print it so that each back lands behind its front.
import type { PrintRoute } from './host';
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

// How the output goes on paper: one side of each sheet, both sides turned about `edge` by the
// printer, or both sides by hand (the booklets' manual duplex).
type Sides = { kind: 'one-sided' } | { kind: 'two-sided'; edge: DuplexEdge } | { kind: 'by hand' };

function sidesOf(settings: Readonly<Settings>): Sides {
  if (isBooklet(settings.format)) return settings.manualDuplex ? { kind: 'by hand' } : { kind: 'two-sided', edge: duplexEdge(settings) };
  const grid = (settings.format === 'cutstack' || settings.format === 'repeat') && settings.doubleSided;
  return grid ? { kind: 'two-sided', edge: duplexEdge(settings) } : { kind: 'one-sided' };
}

const SENT = 'Sent to the system print dialog.';
const BY_HAND = 'the fronts come first; then turn the printed stack over, put it back in the tray and print the backs.';

// The advice as the print dialog's choices are named.
function dialogAdvice(sides: Sides): string {
  switch (sides.kind) {
    case 'one-sided':
      return SENT;
    case 'by hand':
      return `${SENT} Print one-sided: ${BY_HAND}`;
    case 'two-sided':
      return `${SENT} Choose two-sided, flip on ${sides.edge} edge.`;
  }
}

// The advice for the file opened in the PDF application, whose print dialog the program cannot
// preset.
function applicationAdvice(sides: Sides, fileName: string): string {
  const opened = `Opened ${fileName} in your PDF application: print it`;
  switch (sides.kind) {
    case 'one-sided':
      return `${opened} there.`;
    case 'by hand':
      return `${opened} one-sided there; ${BY_HAND}`;
    case 'two-sided':
      return `${opened} two-sided there, flipping on the ${sides.edge} edge.`;
  }
}

function routedAdvice(sides: Sides, route: PrintRoute, fileName: string): string {
  return route === 'dialog' ? dialogAdvice(sides) : applicationAdvice(sides, fileName);
}

// What the status says once the output `fileName` went the way `route`.
export function printedStatus(settings: Readonly<Settings>, route: PrintRoute, fileName: string): string {
  return routedAdvice(sidesOf(settings), route, fileName);
}

// What the status says once the duplex test sheet went the way `route`, or else (null) was
// delivered as the file `fileName`. The test sheet is a booklet sheet.
export function duplexTestStatus(settings: Readonly<SheetSettings>, route: PrintRoute | null, fileName: string): string {
  const edge = duplexEdge({ ...settings, format: 'booklet' });
  if (route === null) return `Print ${fileName} two-sided, flip on ${edge} edge.`;
  return routedAdvice({ kind: 'two-sided', edge }, route, fileName);
}
