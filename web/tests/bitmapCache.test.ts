import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BitmapCache, CACHE_BYTES } from '../src/bitmapCache';

// Bitmaps of 1 × n pixels: 4n bytes each.
const bitmap = (name: string, pixels: number) => ({ name, width: 1, height: pixels });

test('the cache holds 256 MiB of pixels and drops the least recently used first', () => {
  assert.equal(CACHE_BYTES, 256 * 1024 * 1024);
  const dropped: string[] = [];
  const cache = new BitmapCache<ReturnType<typeof bitmap>>(400, (gone) => void dropped.push(gone.name));
  cache.put('a', bitmap('a', 40));
  cache.put('b', bitmap('b', 40));
  assert.equal(cache.get('a')?.name, 'a');
  cache.put('c', bitmap('c', 40));
  assert.deepEqual([dropped, cache.bytes], [['b'], 320]);
  assert.deepEqual(['a', 'b', 'c'].map((key) => cache.has(key)), [true, false, true]);

  // A sharper bitmap replaces the one under its key, which is freed.
  cache.put('a', bitmap('a2', 60));
  assert.deepEqual([dropped, cache.bytes, cache.get('a')?.name], [['b', 'a'], 400, 'a2']);

  // One larger than the bound stays alone while it is the newest.
  cache.put('d', bitmap('d', 200));
  assert.deepEqual([dropped, cache.bytes, cache.has('d')], [['b', 'a', 'c', 'a2'], 800, true]);
  cache.clear();
  assert.deepEqual([dropped.at(-1), cache.bytes], ['d', 0]);
});
