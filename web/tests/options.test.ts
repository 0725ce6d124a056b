import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bookletOptions, cuttingOptions, engineSteps, nUpOptions, numberingOptions } from '../src/options';
import { defaultSettings, type Settings } from '../src/settings';

function settingsWith(changes: Partial<Settings>): Settings {
  return { ...defaultSettings(), ...changes };
}

const edited = settingsWith({
  paper: 'a4',
  landscape: true,
  binding: 'right',
  signaturePages: 8,
  creepPt: 0.5,
  gutterPt: 6,
  flipBacks: true,
  manualDuplex: true,
  prependBlank: true,
  cropMarks: true,
  mirror: true,
  sourceBox: 'trim',
  autoRotate: true,
});

test('a booklet takes signatures and creep; a mini-booklet takes neither', () => {
  const common = {
    paper: 'a4', landscape: true, binding: 'right', gutterPt: 6, flipBacks: true, manualDuplex: true,
    prependBlank: true, cropMarks: true, mirror: true, sourceBox: 'trim', autoRotate: true,
  };
  assert.deepEqual(bookletOptions({ ...edited, format: 'booklet' }), { ...common, signaturePages: 8, creepPt: 0.5 });
  assert.deepEqual(bookletOptions({ ...edited, format: 'mini' }), { ...common, signaturePages: 0, creepPt: 0 });
});

test('numbering options, with "{n}" for an empty format', () => {
  const numbering = settingsWith({ pnPosition: 'topOuter', pnStart: 5, pnSkip: 2, pnSize: 12.5, pnMargin: 30, pnFormat: '' });
  assert.deepEqual(numberingOptions(numbering), {
    position: 'topOuter', startAt: 5, skipFirst: 2, fontSizePt: 12.5, marginPt: 30, format: '{n}',
  });
  assert.equal(numberingOptions(settingsWith({ pnFormat: '{n} of {total}' })).format, '{n} of {total}');
});

test('the N-up scale is the percentage only in custom mode', () => {
  const grid = settingsWith({ format: 'nup', cols: 3, rows: 2, direction: 'downThenAcross', cellBorderPt: 1.5, scalePercent: 75 });
  assert.deepEqual(nUpOptions({ ...grid, scaleMode: 'custom' }), {
    paper: 'letter', landscape: false, cols: 3, rows: 2, direction: 'downThenAcross', scale: 75,
    cellBorderPt: 1.5, cropMarks: false, mirror: false, sourceBox: 'media', autoRotate: false,
    cutMarks: false, gapPt: 0, marginPt: 0,
  });
  assert.equal(nUpOptions({ ...grid, scaleMode: 'fitWidth' }).scale, 'fitWidth');
  assert.equal(nUpOptions({ ...grid, scaleMode: 'noScale' }).scale, 'noScale');
});

test('the cutting layouts take the grid, its cut marks, gap and margin, and the two sides', () => {
  const cutting = settingsWith({
    cols: 2, rows: 5, paper: 'a4', landscape: true, cutMarks: true, gapPt: 9, marginPt: 18.5, doubleSided: true,
    cropMarks: true, sourceBox: 'trim',
  });
  const grid = {
    paper: 'a4', landscape: true, cols: 2, rows: 5, direction: 'acrossThenDown', scale: 'fit', cellBorderPt: 0,
    cropMarks: true, mirror: false, sourceBox: 'trim', autoRotate: false, cutMarks: true, gapPt: 9, marginPt: 18.5,
  };
  assert.deepEqual(nUpOptions(cutting), grid);
  assert.deepEqual(cuttingOptions(cutting), { ...grid, doubleSided: true });
  for (const format of ['cutstack', 'repeat']) {
    assert.deepEqual(engineSteps({ ...cutting, format }), [{ layout: format, options: { ...grid, doubleSided: true } }], format);
    assert.equal(cuttingOptions(settingsWith({ format })).doubleSided, false, format);
  }
  // N-up has one side only, whatever was left ticked.
  assert.deepEqual(engineSteps({ ...cutting, format: 'nup' }), [{ layout: 'nup', options: grid }]);
});

test('each format runs its engine operations in order', () => {
  const layouts = (changes: Partial<Settings>) => engineSteps(settingsWith(changes)).map((step) => step.layout);
  assert.deepEqual(layouts({ format: 'booklet' }), ['booklet']);
  assert.deepEqual(layouts({ format: 'booklet', chainNumbers: true }), ['numbers', 'booklet']);
  assert.deepEqual(layouts({ format: 'mini', chainNumbers: true }), ['numbers', 'mini']);
  assert.deepEqual(layouts({ format: 'nup', chainNumbers: true }), ['nup']);
  assert.deepEqual(layouts({ format: 'cutstack', chainNumbers: true }), ['cutstack']);
  assert.deepEqual(layouts({ format: 'repeat', chainNumbers: true }), ['repeat']);
  assert.deepEqual(layouts({ format: 'numbers' }), ['numbers']);
  assert.deepEqual(engineSteps(settingsWith({ format: 'crop', cropMarginPt: 36 })), [{ layout: 'crop', options: 36 }]);
  assert.throws(() => engineSteps(settingsWith({ format: 'poster' })), { message: 'unknown format poster' });
});
