// The source pages drawn for the preview, kept for the next faces that place them, in two tiers:
// the pages most recently used as decoded bitmaps, up to a bound of pixels that follows the screen;
// the others encoded losslessly, and decoded again when a face places them. The whole cache is bounded by
// CACHE_BYTES, each page counted at what it holds: its pixels (width × height × 4) while decoded
// or being encoded, its encoded bytes once encoded. The least recently used are encoded first,
// and dropped first.
import type { Size } from './faceGeometry';

export const CACHE_BYTES = 256 * 1024 * 1024;
const MIB = 1024 * 1024;
// A face is fitted into the window, so it is no larger than the screen. The decoded tier holds
// three such faces: the face shown and those drawn ahead on either side. The folded view's spreads
// of two faces keep the pages of the spread shown decoded while it is composed; the pages of the
// spreads beside it wait as PNG files, which decode in a few milliseconds (see
// docs/performance.md).
const DECODED_FACES = 3;
const DECODED_LEAST = 16 * MIB;
const DECODED_MOST = 96 * MIB;
// Where no screen can be asked.
const USUAL_SCREEN: Size = { width: 1920, height: 1080 };

export function pixelBytes(size: Size): number {
  return size.width * size.height * 4;
}

// The decoded tier's bound for a screen of `screen` (CSS pixels) at `ratio` device pixels to one.
export function decodedBytes(screen: Size = globalThis.screen ?? USUAL_SCREEN, ratio = globalThis.devicePixelRatio || 1): number {
  const faces = DECODED_FACES * pixelBytes(screen) * ratio * ratio;
  return Math.round(Math.min(Math.max(faces, DECODED_LEAST), DECODED_MOST));
}

// Encodes bitmaps and decodes them again; either may fail. `encode` takes the bitmap over: it is
// freed whatever the outcome.
export interface PageImages<Bitmap, Encoded> {
  encode(bitmap: Bitmap): Promise<Encoded>;
  decode(encoded: Encoded): Promise<Bitmap>;
  free(bitmap: Bitmap): void;
}

export interface CacheBounds {
  // All the entries, each at what it holds.
  total: number;
  // The decoded bitmaps.
  decoded: number;
}

// A page held decoded (`bitmap`), encoded (`encoded`), or on its way from one to the other
// (`change`, while neither is at hand or only the encoded one is).
interface Entry<Bitmap, Encoded> {
  size: Size;
  bitmap?: Bitmap;
  encoded?: Encoded;
  change?: Promise<void>;
}

export class BitmapCache<Bitmap extends Size, Encoded extends { size: number }> {
  // In order of use, the least recently used first.
  private readonly entries = new Map<string, Entry<Bitmap, Encoded>>();
  private held = 0;
  private heldDecoded = 0;

  constructor(
    private readonly images: PageImages<Bitmap, Encoded>,
    // Pages that stay decoded past the decoded bound: those of the faces being composed.
    private readonly staysDecoded: (key: string) => boolean = () => false,
    private readonly bounds: CacheBounds = { total: CACHE_BYTES, decoded: decodedBytes() },
  ) {}

  get bytes(): number {
    return this.held;
  }

  get decodedBytes(): number {
    return this.heldDecoded;
  }

  // The decoded bitmap kept under `key`, now the most recently used; undefined while it is
  // encoded, or none is kept.
  get(key: string): Bitmap | undefined {
    return this.use(key)?.bitmap;
  }

  // The size of the bitmap kept under `key` in either tier, now the most recently used.
  sizeOf(key: string): Size | undefined {
    return this.use(key)?.size;
  }

  has(key: string): boolean {
    return this.entries.has(key);
  }

  // Keeps `bitmap` decoded under `key` in place of what is there, then brings the cache within its
  // bounds again.
  put(key: string, bitmap: Bitmap): void {
    this.remove(key);
    const entry: Entry<Bitmap, Encoded> = { size: { width: bitmap.width, height: bitmap.height }, bitmap };
    this.entries.set(key, entry);
    this.count(entry, 1);
    this.trim();
  }

  // Resolves once the page under `key` is decoded, the most recently used: whether it is. An
  // encoded page is decoded again; one that fails to decode, or is dropped meanwhile, is kept no
  // more.
  async decoded(key: string): Promise<boolean> {
    for (let entry = this.use(key); entry !== undefined; entry = this.use(key)) {
      if (entry.bitmap !== undefined) return true;
      if (entry.change === undefined) this.startDecoding(key, entry);
      await entry.change;
    }
    return false;
  }

  // Frees every bitmap; what is being encoded or decoded is freed once it is.
  clear(): void {
    for (const key of [...this.entries.keys()]) this.remove(key);
  }

  private use(key: string): Entry<Bitmap, Encoded> | undefined {
    const entry = this.entries.get(key);
    if (entry === undefined) return undefined;
    this.entries.delete(key);
    this.entries.set(key, entry);
    return entry;
  }

  private isCurrent(key: string, entry: Entry<Bitmap, Encoded>): boolean {
    return this.entries.get(key) === entry;
  }

  private bytesOf(entry: Entry<Bitmap, Encoded>): number {
    return entry.encoded?.size ?? pixelBytes(entry.size);
  }

  private count(entry: Entry<Bitmap, Encoded>, sign: 1 | -1): void {
    this.held += sign * this.bytesOf(entry);
    if (entry.bitmap !== undefined) this.heldDecoded += sign * pixelBytes(entry.size);
  }

  // Moves an entry from one tier to the other, counted at what it holds after.
  private change(entry: Entry<Bitmap, Encoded>, to: Pick<Entry<Bitmap, Encoded>, 'bitmap' | 'encoded'>): void {
    this.count(entry, -1);
    entry.bitmap = to.bitmap;
    entry.encoded = to.encoded;
    this.count(entry, 1);
  }

  // Drops the least recently used entries but the newest until the cache is within its bound.
  private trimTotal(): void {
    const newest = [...this.entries.keys()].at(-1);
    for (const [key] of this.entries) {
      if (this.held <= this.bounds.total || key === newest) break;
      this.remove(key);
    }
  }

  // Encodes the least recently used decoded bitmaps but the newest until the decoded tier is within
  // its bound, then the cache within its own.
  private trim(): void {
    const newest = [...this.entries.keys()].at(-1);
    for (const [key, entry] of this.entries) {
      if (this.heldDecoded <= this.bounds.decoded) break;
      if (entry.bitmap !== undefined && key !== newest && !this.staysDecoded(key)) this.startEncoding(key, entry);
    }
    this.trimTotal();
  }

  private startEncoding(key: string, entry: Entry<Bitmap, Encoded>): void {
    const bitmap = entry.bitmap as Bitmap;
    this.heldDecoded -= pixelBytes(entry.size);
    entry.bitmap = undefined;
    entry.change = this.images.encode(bitmap).then(
      (encoded) => {
        if (this.isCurrent(key, entry)) this.change(entry, { encoded });
        this.trimTotal();
      },
      () => this.removeIf(key, entry),
    );
    this.settle(entry);
  }

  private startDecoding(key: string, entry: Entry<Bitmap, Encoded>): void {
    entry.change = this.images.decode(entry.encoded as Encoded).then(
      (bitmap) => {
        if (!this.isCurrent(key, entry)) return this.images.free(bitmap);
        this.change(entry, { bitmap });
        this.trim();
      },
      () => this.removeIf(key, entry),
    );
    this.settle(entry);
  }

  private settle(entry: Entry<Bitmap, Encoded>): void {
    const change = entry.change;
    void change?.finally(() => {
      if (entry.change === change) entry.change = undefined;
    });
  }

  private removeIf(key: string, entry: Entry<Bitmap, Encoded>): void {
    if (this.isCurrent(key, entry)) this.remove(key);
  }

  private remove(key: string): void {
    const entry = this.entries.get(key);
    if (entry === undefined) return;
    this.entries.delete(key);
    this.count(entry, -1);
    if (entry.bitmap !== undefined) this.images.free(entry.bitmap);
    entry.bitmap = undefined;
    entry.encoded = undefined;
  }
}
