import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
  controlBindings,
  defaultSettings,
  editedSettings,
  fitToControl,
  isShownFor,
  outputLabelTexts,
  readControl,
  writeControl,
  type ControlKind,
} from '../src/settings';

// The page's source folder, fixed when the tests are compiled.
declare const PLICORA_WEB_DIR: string;

test('reads a control by its kind', () => {
  const cases: [ControlKind, string, number | string][] = [
    ['int', '2.7', 2],
    ['int', '', 0],
    ['int', '  -3 cm', -3],
    ['int', '+5', 5],
    ['int', 'x1', 0],
    ['int', '-0', 0],
    ['float', '2.7', 2.7],
    ['float', '', 0],
    ['float', ' .5', 0.5],
    ['float', '-1.5e2pt', -150],
    ['float', '7.', 7],
    ['float', 'pt', 0],
    ['float', 'Infinity', 0],
    ['value', ' {n} of {total} ', ' {n} of {total} '],
  ];
  for (const [kind, text, expected] of cases) {
    assert.equal(readControl({ value: text }, kind), expected, `${kind} "${text}"`);
  }
  assert.equal(readControl({ value: 'on', checked: true }, 'checked'), true);
  assert.equal(readControl({ value: 'on', checked: false }, 'checked'), false);
});

test('writes a control by its kind', () => {
  const box = { value: 'on', checked: false };
  writeControl(box, 'checked', 1);
  assert.equal(box.checked, true);
  writeControl(box, 'checked', '');
  assert.equal(box.checked, false);
  const field = { value: '' };
  writeControl(field, 'float', 2.5);
  assert.equal(field.value, '2.5');
  writeControl(field, 'int', 0);
  assert.equal(field.value, '0');
});

test('value labels use the shortest number form', () => {
  assert.deepEqual(outputLabelTexts(defaultSettings()), {
    'creep-out': '0 pt',
    'gutter-out': '0 pt',
    'border-out': '0 pt',
    'gap-out': '0 pt',
    'margin-out': '0 pt',
    'scale-out': '100%',
    'crop-out': '18 pt',
  });
  const edited = {
    ...defaultSettings(), creepPt: 0.75, gutterPt: 12, cellBorderPt: 2.5, gapPt: 4.5, marginPt: 72, scalePercent: 10, cropMarginPt: 144,
  };
  assert.deepEqual(outputLabelTexts(edited), {
    'creep-out': '0.75 pt',
    'gutter-out': '12 pt',
    'border-out': '2.5 pt',
    'gap-out': '4.5 pt',
    'margin-out': '72 pt',
    'scale-out': '10%',
    'crop-out': '144 pt',
  });
});

test('binds all 32 settings, each to one control', () => {
  const keys = Object.keys(defaultSettings());
  assert.equal(keys.length, 32);
  assert.deepEqual(controlBindings.map((binding) => binding.key), keys);
  const inputEvents = controlBindings.filter((binding) => binding.event === 'input').map((binding) => binding.id);
  assert.deepEqual(inputEvents, ['creep', 'gutter', 'scale-percent', 'cell-border', 'gap', 'margin', 'pn-format', 'crop-margin']);
});

test('turning cut marks on in a margin too narrow for them widens it to 18 pt; nothing else moves the margin', () => {
  const binding = (id: string) => controlBindings.find((entry) => entry.id === id) as (typeof controlBindings)[number];
  const cases: [string, string, boolean | number, Partial<ReturnType<typeof defaultSettings>>, number][] = [
    // what was set, control, new value, settings before, margin after
    ['cut marks on, no margin', 'cut-marks', true, { marginPt: 0 }, 18],
    ['cut marks on, 5.5 pt', 'cut-marks', true, { marginPt: 5.5 }, 18],
    ['cut marks on, 6 pt', 'cut-marks', true, { marginPt: 6 }, 6],
    ['cut marks on, 40 pt', 'cut-marks', true, { marginPt: 40 }, 40],
    ['cut marks off', 'cut-marks', false, { cutMarks: true, marginPt: 2 }, 2],
    ['margin narrowed under the marks', 'margin', 3, { cutMarks: true, marginPt: 18 }, 3],
    ['crop marks on', 'crop-marks', true, { marginPt: 0 }, 0],
  ];
  for (const [name, id, value, before, margin] of cases) {
    const edited = editedSettings({ ...defaultSettings(), ...before }, binding(id), value);
    assert.equal(edited[binding(id).key], value, name);
    assert.equal(edited.marginPt, margin, name);
  }
});

test('a stored value is brought within what its control allows', () => {
  const slider = { min: '0', max: '10' };
  const unbounded = { min: '1', max: '' };
  const select = { options: [{ value: 'letter' }, { value: 'a4' }] };
  const cases: [string, object, unknown, unknown][] = [
    ['huge number', slider, 1e308, 10],
    ['negative number', slider, -5, 0],
    ['number within', slider, 2.5, 2.5],
    ['no upper bound', unbounded, 1e9, 1e9],
    ['below the lower bound', unbounded, -3, 1],
    ['offered choice', select, 'a4', 'a4'],
    ['choice not offered', select, 'zz', 'letter'],
    ['text', {}, '{n}', '{n}'],
    ['switch', {}, true, true],
  ];
  for (const [name, range, value, expected] of cases) {
    assert.equal(fitToControl(range, value as never, 'letter'), expected, name);
  }
});

// The controls each format shows, judged from index.html: a control shows while its section's and
// its own wrapper's `data-show` lists (where present) hold the format.
function shownControls(html: string, format: string): string[] {
  const shown: string[] = [];
  for (const section of html.split('<section').slice(1)) {
    const sectionShow = /^ data-show="([^"]*)"/.exec(section)?.[1];
    if (sectionShow !== undefined && !isShownFor(sectionShow, format)) continue;
    for (const wrapper of section.split(/<(?=label|div class="field-row")/).slice(1)) {
      const wrapperShow = /^[^>]*data-show="([^"]*)"/.exec(wrapper)?.[1];
      if (wrapperShow !== undefined && !isShownFor(wrapperShow, format)) continue;
      for (const [, id] of wrapper.matchAll(/<(?:input|select)[^>]* id="([^"]*)"/g)) shown.push(id);
    }
  }
  return shown;
}

test('each format shows its own controls', () => {
  const html = readFileSync(`${PLICORA_WEB_DIR}/index.html`, 'utf8');
  const marks = ['crop-marks', 'mirror', 'source-box'];
  const grid = ['cols', 'rows', 'direction', 'scale-mode', 'scale-percent', 'cell-border', 'gap', 'margin'];
  const gridMarks = ['crop-marks', 'cut-marks', 'mirror', 'source-box'];
  const sheet = ['format', 'paper', 'landscape', 'auto-rotate'];
  const table: [string, string[]][] = [
    ['booklet', ['format', 'paper', 'landscape', 'auto-rotate', 'binding', 'signature', 'creep', 'gutter', 'flip-backs', 'manual-duplex', 'prepend-blank', ...marks, 'chain-numbers', 'preset-name']],
    ['mini', ['format', 'paper', 'landscape', 'auto-rotate', 'binding', 'gutter', 'flip-backs', 'manual-duplex', 'prepend-blank', ...marks, 'chain-numbers', 'preset-name']],
    ['nup', [...sheet, ...grid, ...gridMarks, 'preset-name']],
    ['cutstack', [...sheet, ...grid, 'double-sided', ...gridMarks, 'preset-name']],
    ['repeat', [...sheet, ...grid, 'double-sided', ...gridMarks, 'preset-name']],
    ['numbers', ['format', 'pn-position', 'pn-start', 'pn-skip', 'pn-size', 'pn-margin', 'pn-format', 'preset-name']],
    ['crop', ['format', 'crop-margin', 'preset-name']],
  ];
  for (const [format, expected] of table) assert.deepEqual(shownControls(html, format), expected, format);
});

test('a data-show list matches whole format names only', () => {
  assert.equal(isShownFor('booklet mini nup', 'mini'), true);
  assert.equal(isShownFor('booklet mini nup', 'numbers'), false);
  assert.equal(isShownFor('booklet', 'book'), false);
  assert.equal(isShownFor('', 'booklet'), false);
});
