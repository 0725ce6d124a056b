// The source pages drawn for the preview, kept for the next faces that place them: bounded by the
// bytes of their pixels (width × height × 4), the least recently used dropped first.
import type { Size } from './faceGeometry';

export const CACHE_BYTES = 256 * 1024 * 1024;

export function pixelBytes(size: Size): number {
  return size.width * size.height * 4;
}

export class BitmapCache<Bitmap extends Size> {
  // In order of use, the least recently used first.
  private readonly entries = new Map<string, Bitmap>();
  private held = 0;

  constructor(
    private readonly limit = CACHE_BYTES,
    // Frees what a dropped bitmap holds.
    private readonly dropped: (bitmap: Bitmap) => void = () => undefined,
  ) {}

  get bytes(): number {
    return this.held;
  }

  // The bitmap kept under `key`, now the most recently used.
  get(key: string): Bitmap | undefined {
    const bitmap = this.entries.get(key);
    if (bitmap === undefined) return undefined;
    this.entries.delete(key);
    this.entries.set(key, bitmap);
    return bitmap;
  }

  has(key: string): boolean {
    return this.entries.has(key);
  }

  // Keeps `bitmap` under `key` in place of the one there, then drops the least recently used
  // others until the cache is within its bound again.
  put(key: string, bitmap: Bitmap): void {
    this.remove(key);
    this.entries.set(key, bitmap);
    this.held += pixelBytes(bitmap);
    for (const [oldest, oldBitmap] of this.entries) {
      if (this.held <= this.limit || oldest === key) break;
      this.remove(oldest, oldBitmap);
    }
  }

  clear(): void {
    for (const key of [...this.entries.keys()]) this.remove(key);
  }

  private remove(key: string, bitmap = this.entries.get(key)): void {
    if (bitmap === undefined) return;
    this.entries.delete(key);
    this.held -= pixelBytes(bitmap);
    this.dropped(bitmap);
  }
}
