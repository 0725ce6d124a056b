import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { defaultSettings } from '../src/settings';
import {
  addRecent,
  deletePreset,
  memberNames,
  readPresets,
  readRecents,
  readStored,
  savePreset,
  settingsFromSnapshot,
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

test('member names come in written order, with escapes and nesting', () => {
  assert.deepEqual(memberNames('{}'), []);
  assert.deepEqual(memberNames(' { "b" : {"x":[1,{"}":"]"}]} , "a\\"q":"{,", "1":2 } '), ['b', 'a"q', '1']);
});

test('applying a snapshot starts from the defaults', () => {
  const applied = settingsFromSnapshot({ format: 'nup', cols: 3, cropMarginPt: undefined, rows: '2', legacy: true });
  assert.deepEqual(applied, { ...defaultSettings(), format: 'nup', cols: 3 });
  assert.equal(settingsFromSnapshot({ format: 'crop' }).cropMarginPt, 18);
});
