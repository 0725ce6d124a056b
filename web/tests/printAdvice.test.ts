import assert from 'node:assert/strict';
import { test } from 'node:test';
import { duplexEdge, duplexTestStatus, printedStatus } from '../src/printAdvice';
import { defaultSettings } from '../src/settings';

test('the duplex edge follows the sheet orientation and the booklets\' flipped backs', () => {
  const cases: [string, boolean, boolean, string][] = [
    // format, landscape, flipBacks, edge: a booklet sheet lies wide unless landscape, a grid's stands tall
    ['booklet', false, false, 'short'],
    ['booklet', false, true, 'long'],
    ['booklet', true, false, 'long'],
    ['mini', true, true, 'short'],
    ['cutstack', false, false, 'long'],
    ['cutstack', true, false, 'short'],
    ['repeat', false, true, 'long'],
    ['repeat', true, true, 'short'],
  ];
  for (const [format, landscape, flipBacks, edge] of cases) {
    assert.equal(duplexEdge({ format, landscape, flipBacks }), edge, `${format}, landscape ${landscape}, flipBacks ${flipBacks}`);
  }
});

test('after printing, the status says how to print each format, in the print dialog or in the PDF application', () => {
  const sent = 'Sent to the system print dialog.';
  const opened = 'Opened a.pdf in your PDF application: print it';
  const byHand = 'the fronts come first; then turn the printed stack over, put it back in the tray and print the backs.';
  const twoSided = (edge: string): [string, string] => [`${sent} Choose two-sided, flip on ${edge} edge.`, `${opened} two-sided there, flipping on the ${edge} edge.`];
  const manual: [string, string] = [`${sent} Print one-sided: ${byHand}`, `${opened} one-sided there; ${byHand}`];
  const oneSided: [string, string] = [sent, `${opened} there.`];
  const cases: [Partial<ReturnType<typeof defaultSettings>>, [string, string]][] = [
    [{ format: 'booklet' }, twoSided('short')],
    [{ format: 'booklet', landscape: true }, twoSided('long')],
    [{ format: 'booklet', flipBacks: true }, twoSided('long')],
    [{ format: 'mini' }, twoSided('short')],
    [{ format: 'mini', landscape: true, flipBacks: true }, twoSided('short')],
    [{ format: 'booklet', manualDuplex: true }, manual],
    [{ format: 'mini', manualDuplex: true, flipBacks: true }, manual],
    [{ format: 'cutstack', doubleSided: true }, twoSided('long')],
    [{ format: 'cutstack', doubleSided: true, landscape: true, manualDuplex: true }, twoSided('short')],
    [{ format: 'repeat', doubleSided: true, flipBacks: true }, twoSided('long')],
    [{ format: 'repeat', doubleSided: true, landscape: true }, twoSided('short')],
    [{ format: 'cutstack' }, oneSided],
    [{ format: 'repeat', landscape: true, flipBacks: true }, oneSided],
    [{ format: 'nup', manualDuplex: true, doubleSided: true }, oneSided],
    [{ format: 'numbers' }, oneSided],
    [{ format: 'crop', landscape: true }, oneSided],
  ];
  for (const [changes, [dialog, application]] of cases) {
    const settings = { ...defaultSettings(), ...changes };
    assert.equal(printedStatus(settings, 'dialog', 'a.pdf'), dialog, JSON.stringify(changes));
    assert.equal(printedStatus(settings, 'application', 'a.pdf'), application, JSON.stringify(changes));
  }
});

test('after the duplex test sheet, the status says how to print it', () => {
  const settings = { ...defaultSettings(), flipBacks: true };
  const cases: [typeof settings, 'dialog' | 'application' | null, string][] = [
    [settings, 'dialog', 'Sent to the system print dialog. Choose two-sided, flip on long edge.'],
    [settings, 'application', 'Opened duplex-test.pdf in your PDF application: print it two-sided there, flipping on the long edge.'],
    [settings, null, 'Print duplex-test.pdf two-sided, flip on long edge.'],
    // The test sheet is a booklet sheet, whatever format was chosen before.
    [{ ...settings, format: 'repeat' }, null, 'Print duplex-test.pdf two-sided, flip on long edge.'],
    [{ ...settings, format: 'nup', flipBacks: false }, 'application', 'Opened duplex-test.pdf in your PDF application: print it two-sided there, flipping on the short edge.'],
  ];
  for (const [sheetSettings, route, status] of cases) {
    assert.equal(duplexTestStatus(sheetSettings, route, 'duplex-test.pdf'), status, `${sheetSettings.format}, ${route}`);
  }
});
