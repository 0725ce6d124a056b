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

test('after printing, the status says how to print each format', () => {
  const twoSided = (edge: string) => `Sent to the system print dialog. Choose two-sided, flip on ${edge} edge.`;
  const manual =
    'Sent to the system print dialog. Print one-sided: the fronts come first; then turn the printed stack over, put it back in the tray and print the backs.';
  const cases: [Partial<ReturnType<typeof defaultSettings>>, string][] = [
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
    [{ format: 'cutstack' }, 'Sent to the system print dialog.'],
    [{ format: 'repeat', landscape: true, flipBacks: true }, 'Sent to the system print dialog.'],
    [{ format: 'nup', manualDuplex: true, doubleSided: true }, 'Sent to the system print dialog.'],
    [{ format: 'numbers' }, 'Sent to the system print dialog.'],
    [{ format: 'crop', landscape: true }, 'Sent to the system print dialog.'],
  ];
  for (const [changes, status] of cases) assert.equal(printedStatus({ ...defaultSettings(), ...changes }), status, JSON.stringify(changes));
});

test('after the duplex test sheet, the status says how to print it', () => {
  const settings = { ...defaultSettings(), flipBacks: true };
  assert.equal(duplexTestStatus(settings, true, 'duplex-test.pdf'), 'Sent to the system print dialog. Choose two-sided, flip on long edge.');
  assert.equal(duplexTestStatus(settings, false, 'duplex-test.pdf'), 'Print duplex-test.pdf two-sided, flip on long edge.');
  // The test sheet is a booklet sheet, whatever format was chosen before.
  assert.equal(duplexTestStatus({ ...settings, format: 'repeat' }, false, 'duplex-test.pdf'), 'Print duplex-test.pdf two-sided, flip on long edge.');
});
