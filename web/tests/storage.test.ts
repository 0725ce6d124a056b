import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { beforeEach, test } from 'node:test';
import { defaultSettings, fitToControls, type ControlRange } from '../src/settings';
import {
  addRecent,
  deletePreset,
  memberNames,
  readPresets,
  readRecents,
  readStored,
  restorePreset,
  savePreset,
  settingsFromSnapshot,
  withPresetAt,
  writeStored,
} from '../src/storage';

// The page's local storage, as a map the tests can look into.
class MemoryStorage {
  items = new Map<string, string>();
  full = false;
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.full) throw new Error('QuotaExceededError');
    this.items.set(key, value);
  }
}

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  (globalThis as { localStorage?: unknown }).localStorage = storage;
});

test('unreadable values read as the fallback', () => {
  assert.deepEqual(readStored('plcwin.recents', []), []);
  for (const text of ['{not json', 'null']) {
    storage.items.set('plcwin.recents', text);
    assert.deepEqual(readStored('plcwin.recents', []), [], text);
  }
  storage.items.set('plcwin.recents', '[1');
  assert.deepEqual(readRecents(), []);
});

test('a failed write is ignored', () => {
  storage.full = true;
  assert.doesNotThrow(() => writeStored('plcwin.recents', ['/a.pdf']));
  assert.doesNotThrow(() => savePreset('Tight', defaultSettings()));
});

test('the ten most recent files are kept, newest first, each once', () => {
  for (let n = 1; n <= 11; n++) addRecent(`/docs/${n}.pdf`);
  assert.deepEqual(readRecents(), ['/docs/11.pdf', '/docs/10.pdf', '/docs/9.pdf', '/docs/8.pdf', '/docs/7.pdf',
    '/docs/6.pdf', '/docs/5.pdf', '/docs/4.pdf', '/docs/3.pdf', '/docs/2.pdf']);
  addRecent('/docs/9.pdf');
  assert.deepEqual(readRecents().slice(0, 4), ['/docs/9.pdf', '/docs/11.pdf', '/docs/10.pdf', '/docs/8.pdf']);
  assert.equal(readRecents().length, 10);
});

test('paths are compared exactly', () => {
  addRecent('/docs/Zine.pdf');
  addRecent('/docs/zine.pdf');
  assert.deepEqual(readRecents(), ['/docs/zine.pdf', '/docs/Zine.pdf']);
});

test('stored values of the wrong type read as empty lists', () => {
  storage.items.set('plcwin.recents', '{"0":"/a.pdf"}');
  assert.deepEqual(readRecents(), []);
  storage.items.set('plcwin.recents', '["/a.pdf", 7, null, "/b.pdf"]');
  assert.deepEqual(readRecents(), ['/a.pdf', '/b.pdf']);
  for (const text of ['[]', '"text"', '3']) {
    storage.items.set('plcwin.presets', text);
    assert.equal(readPresets().size, 0, text);
  }
  storage.items.set('plcwin.presets', '{"Good": {"cols": 3}, "Bad": 3, "List": [1]}');
  assert.deepEqual([...readPresets().keys()], ['Good']);
});

test('presets of any name keep their order; saving again replaces in place', () => {
  for (const name of ['Tight', '__proto__', 'constructor', '2024', 'hasOwnProperty']) {
    savePreset(name, { ...defaultSettings(), cols: name.length });
  }
  assert.deepEqual([...readPresets().keys()], ['Tight', '__proto__', 'constructor', '2024', 'hasOwnProperty']);
  assert.equal(readPresets().get('__proto__')?.cols, 9);

  savePreset('__proto__', { ...defaultSettings(), cols: 4 });
  assert.deepEqual([...readPresets().keys()], ['Tight', '__proto__', 'constructor', '2024', 'hasOwnProperty']);
  assert.equal(readPresets().get('__proto__')?.cols, 4);
  assert.equal(JSON.parse(storage.items.get('plcwin.presets') ?? '')['__proto__'].cols, 4);

  deletePreset('constructor');
  deletePreset('__proto__');
  assert.deepEqual([...readPresets().keys()], ['Tight', '2024', 'hasOwnProperty']);
});

test('a deleted preset is put back in its place, or at the end of a shorter book', () => {
  for (const [name, cols] of [['A', 1], ['B', 2], ['C', 3]] as const) savePreset(name, { ...defaultSettings(), cols });
  const deleted = deletePreset('B');
  assert.deepEqual(deleted, { name: 'B', snapshot: { ...defaultSettings(), cols: 2 }, place: 1 });
  assert.equal(deletePreset('B'), null);
  assert.deepEqual([...readPresets().keys()], ['A', 'C']);
  assert.ok(deleted);
  restorePreset(deleted);
  assert.deepEqual([...readPresets().keys()], ['A', 'B', 'C']);
  assert.equal(readPresets().get('B')?.cols, 2);

  const snapshot = { cols: 7 };
  const book = new Map([['A', {}], ['B', {}]]);
  const cases: [number, string, string[]][] = [
    [0, 'X', ['X', 'A', 'B']],
    [1, 'X', ['A', 'X', 'B']],
    [5, 'X', ['A', 'B', 'X']],
    [0, 'B', ['B', 'A']],
  ];
  for (const [place, name, names] of cases) {
    const restored = withPresetAt(book, { name, snapshot, place });
    assert.deepEqual([[...restored.keys()], restored.get(name)], [names, snapshot], `${name} at ${place}`);
  }
});

test('member names come in written order, with escapes and nesting', () => {
  assert.deepEqual(memberNames('{}'), []);
  assert.deepEqual(memberNames(' { "b" : {"x":[1,{"}":"]"}]} , "a\\"q":"{,", "1":2 } '), ['b', 'a"q', '1']);
});

test('applying a snapshot starts from the defaults', () => {
  const applied = settingsFromSnapshot({ format: 'nup', cols: 3, cropMarginPt: undefined, rows: '2', legacy: true });
  assert.deepEqual(applied, { ...defaultSettings(), format: 'nup', cols: 3 });
  assert.equal(settingsFromSnapshot({ format: 'crop' }).cropMarginPt, 18);
});

// The page's source folder, fixed when the tests are compiled.
declare const PLICORA_WEB_DIR: string;

// The ranges of index.html's inputs and the offered values of its lists, by id.
function controlRanges(): Map<string, ControlRange> {
  const html = readFileSync(`${PLICORA_WEB_DIR}/index.html`, 'utf8');
  const ranges = new Map<string, ControlRange>();
  for (const [input] of html.matchAll(/<input [^>]*>/g)) {
    const attribute = (name: string) => new RegExp(` ${name}="([^"]*)"`).exec(input)?.[1];
    ranges.set(attribute('id') ?? '', { min: attribute('min') ?? '', max: attribute('max') ?? '' });
  }
  for (const [, id, options] of html.matchAll(/<select id="([^"]*)">([\s\S]*?)<\/select>/g)) {
    ranges.set(id, { options: [...options.matchAll(/value="([^"]*)"/g)].map(([, value]) => ({ value })) });
  }
  return ranges;
}

// Applies a stored preset as the Presets menu does, against the controls of index.html.
function appliedPreset(snapshot: Record<string, unknown>) {
  const ranges = controlRanges();
  (globalThis as { document?: unknown }).document = { getElementById: (id: string) => ranges.get(id) };
  return fitToControls(settingsFromSnapshot(snapshot));
}

test('a preset keeps the cutting settings, brought within their controls\' ranges', () => {
  const saved = { ...defaultSettings(), format: 'cutstack', doubleSided: true, cutMarks: true, gapPt: 12, marginPt: 18 };
  savePreset('Tickets', saved);
  assert.deepEqual(appliedPreset(readPresets().get('Tickets') ?? {}), saved);
  const cases: [Record<string, unknown>, Partial<ReturnType<typeof defaultSettings>>][] = [
    [{ format: 'repeat', gapPt: 1e9, marginPt: 1e9 }, { format: 'repeat', gapPt: 36, marginPt: 72 }],
    [{ format: 'cutstack', gapPt: -4, marginPt: -0.5 }, { format: 'cutstack', gapPt: 0, marginPt: 0 }],
    [{ format: 'guillotine', doubleSided: 'yes', cutMarks: 1 }, {}],
  ];
  for (const [snapshot, expected] of cases) {
    assert.deepEqual(appliedPreset(snapshot), { ...defaultSettings(), ...expected }, JSON.stringify(snapshot));
  }
});

test('a preset saved before the cutting settings existed loads as it did', () => {
  const older: Record<string, unknown> = { ...defaultSettings(), format: 'nup', cols: 3, rows: 4, cropMarks: true };
  for (const key of ['gapPt', 'marginPt', 'doubleSided', 'cutMarks']) delete older[key];
  assert.deepEqual(appliedPreset(older), { ...defaultSettings(), format: 'nup', cols: 3, rows: 4, cropMarks: true });
});
