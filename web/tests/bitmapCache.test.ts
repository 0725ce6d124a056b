import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BitmapCache, CACHE_BYTES, decodedBytes, type PageImages } from '../src/bitmapCache';

const settle = () => new Promise((resolve) => setImmediate(resolve));

// Bitmaps of 1 × n pixels: 4n bytes each.
type FakeBitmap = { name: string; width: number; height: number };
type FakeEncoded = { name: string; size: number };
const bitmap = (name: string, pixels: number): FakeBitmap => ({ name, width: 1, height: pixels });

// Encodes and decodes when the test says: each encoding ends with the size it is given, or fails.
function fakeImages() {
  const freed: string[] = [];
  const encodings: { name: string; end(size: number | null): void }[] = [];
  const decodings: { name: string; end(ok: boolean): void }[] = [];
  const images: PageImages<FakeBitmap, FakeEncoded> = {
    encode: (from) =>
      new Promise((resolve, reject) => {
        freed.push(from.name);
        encodings.push({ name: from.name, end: (size) => (size === null ? reject(new Error('no')) : resolve({ name: from.name, size })) });
      }),
    decode: (encoded) => new Promise((resolve, reject) => decodings.push({ name: encoded.name, end: (ok) => (ok ? resolve(bitmap(`${encoded.name}'`, 40)) : reject(new Error('no'))) })),
    free: (gone) => void freed.push(gone.name),
  };
  // Ends the encodings of `names`, in turn, at `sizes`.
  const encode = async (sizes: Record<string, number | null>) => {
    for (const [name, size] of Object.entries(sizes)) encodings.find((encoding) => encoding.name === name)?.end(size);
    await settle();
  };
  const decode = async (name: string, ok: boolean) => {
    decodings.find((decoding) => decoding.name === name)?.end(ok);
    await settle();
  };
  return { images, freed, encodings, encode, decode };
}

const tiers = (cache: BitmapCache<FakeBitmap, FakeEncoded>, keys: string[]) =>
  keys.map((key) => (cache.get(key) !== undefined ? 'decoded' : cache.has(key) ? 'encoded' : 'none'));

test('the cache holds 256 MiB of pixels and drops the least recently used first', () => {
  assert.equal(CACHE_BYTES, 256 * 1024 * 1024);
  const { images, freed } = fakeImages();
  const cache = new BitmapCache(images, () => false, { total: 400, decoded: 400 });
  cache.put('a', bitmap('a', 40));
  cache.put('b', bitmap('b', 40));
  assert.equal(cache.get('a')?.name, 'a');
  cache.put('c', bitmap('c', 40));
  assert.deepEqual([freed, cache.bytes], [['b'], 320]);
  assert.deepEqual(['a', 'b', 'c'].map((key) => cache.has(key)), [true, false, true]);

  // A sharper bitmap replaces the one under its key, which is freed.
  cache.put('a', bitmap('a2', 60));
  assert.deepEqual([freed, cache.bytes, cache.get('a')?.name], [['b', 'a'], 400, 'a2']);

  // One larger than the bound stays alone while it is the newest.
  cache.put('d', bitmap('d', 200));
  assert.deepEqual([freed, cache.bytes, cache.has('d')], [['b', 'a', 'c', 'a2'], 800, true]);
  cache.clear();
  assert.deepEqual([freed.at(-1), cache.bytes], ['d', 0]);
});

test('the decoded tier holds three faces the size of the screen, between 16 and 96 MiB', () => {
  const MiB = 1024 * 1024;
  const cases: [number, number, number, number][] = [
    // width, height, device pixels to one, bytes
    [1600, 1000, 1, 3 * 1600 * 1000 * 4],
    [1920, 1080, 1, 3 * 1920 * 1080 * 4],
    [1440, 900, 2, 3 * 2880 * 1800 * 4],
    [2560, 1440, 2, 96 * MiB],
    [1280, 800, 1, 16 * MiB],
  ];
  for (const [width, height, ratio, bytes] of cases) assert.equal(decodedBytes({ width, height }, ratio), bytes, `${width}×${height} at ${ratio}`);
  // Without a screen to ask, a usual one.
  assert.equal(decodedBytes(), 3 * 1920 * 1080 * 4);
});

test('past the decoded bound the least recently used bitmaps are encoded, each counted at what it holds against the whole bound', async () => {
  const { images, freed, encode } = fakeImages();
  const cache = new BitmapCache(images, () => false, { total: 1000, decoded: 400 });
  cache.put('a', bitmap('a', 40));
  cache.put('b', bitmap('b', 40));
  cache.put('c', bitmap('c', 40));
  // 480 bytes decoded: a goes to the encoder, and counts at its pixels until it is encoded.
  assert.deepEqual([tiers(cache, ['a', 'b', 'c']), freed, cache.decodedBytes, cache.bytes], [['encoded', 'decoded', 'decoded'], ['a'], 320, 480]);
  assert.deepEqual(cache.sizeOf('a'), { width: 1, height: 40 });
  await encode({ a: 10 });
  assert.deepEqual([cache.decodedBytes, cache.bytes], [320, 330]);

  // 160 + 160 + 600 decoded: b and c are encoded, e being the newest.
  cache.put('e', bitmap('e', 150));
  assert.deepEqual([tiers(cache, ['b', 'c', 'e']), cache.decodedBytes, cache.bytes], [['encoded', 'encoded', 'decoded'], 600, 930]);
  await encode({ b: 20, c: 30 });
  assert.deepEqual([cache.decodedBytes, cache.bytes], [600, 660]);

  // 1060 bytes in all: the least recently used go, at their encoded bytes, until 1000 are held.
  cache.put('f', bitmap('f', 100));
  assert.deepEqual([tiers(cache, ['a', 'b', 'c', 'e', 'f']), cache.bytes], [['none', 'none', 'none', 'encoded', 'decoded'], 1000]);
  await encode({ e: 50 });
  assert.deepEqual([cache.decodedBytes, cache.bytes], [400, 450]);
});

test('a page used again is decoded, the most recently used, unless it fails to decode; pages asked to stay decoded stay', async () => {
  const { images, freed, encode, decode } = fakeImages();
  const staying = new Set<string>();
  const cache = new BitmapCache(images, (key) => staying.has(key), { total: 1000, decoded: 320 });
  cache.put('a', bitmap('a', 40));
  cache.put('b', bitmap('b', 40));
  cache.put('c', bitmap('c', 40));
  await encode({ a: 10 });

  // While decoding, it counts at its encoded bytes.
  const decoded = cache.decoded('a');
  assert.deepEqual([tiers(cache, ['a']), cache.bytes], [['encoded'], 330]);
  staying.add('b');
  await decode('a', true);
  // Now b (asked to stay) and a are decoded; c, the least recently used of the others, went.
  assert.deepEqual([await decoded, cache.get('a')?.name, tiers(cache, ['b', 'c'])], [true, "a'", ['decoded', 'encoded']]);
  await encode({ c: 30 });
  assert.deepEqual([cache.decodedBytes, cache.bytes], [320, 350]);

  // One that fails to decode is kept no more.
  const failing = cache.decoded('c');
  await decode('c', false);
  assert.deepEqual([await failing, cache.has('c'), cache.bytes], [false, false, 320]);
  assert.deepEqual(await cache.decoded('b'), true);
  assert.deepEqual(freed, ['a', 'c']);
});

test('a bitmap that fails to encode is kept no more; one asked for while encoding is decoded once it is', async () => {
  const { images, encode, decode } = fakeImages();
  const cache = new BitmapCache(images, () => false, { total: 1000, decoded: 160 });
  cache.put('a', bitmap('a', 40));
  cache.put('b', bitmap('b', 40));
  cache.put('c', bitmap('c', 40));
  const waited = cache.decoded('b');
  await encode({ a: null, b: 20 });
  assert.deepEqual([cache.has('a'), tiers(cache, ['b']), cache.bytes], [false, ['encoded'], 180]);
  await decode('b', true);
  assert.deepEqual([await waited, tiers(cache, ['b', 'c'])], [true, ['decoded', 'encoded']]);
});

test('clearing frees every bitmap, forgets the encoded ones, and frees those decoded after', async () => {
  const { images, freed, encode, decode } = fakeImages();
  const cache = new BitmapCache(images, () => false, { total: 1000, decoded: 160 });
  cache.put('a', bitmap('a', 40));
  cache.put('b', bitmap('b', 40));
  cache.put('c', bitmap('c', 40));
  await encode({ a: 10 });
  const decoding = cache.decoded('a');
  cache.clear();
  assert.deepEqual([cache.bytes, cache.decodedBytes, ['a', 'b', 'c'].filter((key) => cache.has(key))], [0, 0, []]);
  await encode({ b: 20 });
  await decode('a', true);
  assert.deepEqual([await decoding, cache.bytes, freed], [false, 0, ['a', 'b', 'c', "a'"]]);
});
