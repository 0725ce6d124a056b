// The preview's page bitmaps encoded losslessly as PNG files for the bitmap cache's encoded tier,
// and decoded again. Each is encoded off the page's thread where the browser can (a worker draws
// it on an off-screen canvas), on the page's thread otherwise.
import type { PageImages } from './bitmapCache';

const PNG = 'image/png';
// Built beside the page's script from pageEncoder.ts.
const ENCODER_SCRIPT = 'page-encoder.js';

// What the worker answers: first whether it can encode, then each bitmap's PNG file or failure.
export type EncoderAnswer = { ready: boolean } | { id: number; blob: Blob } | { id: number; failed: string };

type Encode = (bitmap: ImageBitmap) => Promise<Blob>;

function freeBitmap(bitmap: ImageBitmap): void {
  bitmap.close();
}

function encodingFailed(): Error {
  return new Error('the page could not be encoded');
}

function encodeHere(bitmap: ImageBitmap): Promise<Blob> {
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  try {
    const context = canvas.getContext('2d');
    if (!context) throw new Error('a canvas has no 2-D drawing context');
    context.drawImage(bitmap, 0, 0);
  } finally {
    freeBitmap(bitmap);
  }
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => {
      canvas.width = canvas.height = 0;
      if (blob) resolve(blob);
      else reject(encodingFailed());
    }, PNG),
  );
}

// The worker, once it has said whether it can encode: its encoder, or null when it cannot (it is
// then ended). A worker that fails later fails what it was encoding, and encodes nothing more.
function startEncoder(): Promise<Encode | null> {
  const worker = new Worker(new URL(ENCODER_SCRIPT, import.meta.url));
  const waiting = new Map<number, { resolve(blob: Blob): void; reject(error: Error): void }>();
  let next = 0;
  let failed = false;
  const encode: Encode = (bitmap) => {
    if (failed) return encodeHere(bitmap);
    const id = next++;
    try {
      worker.postMessage({ id, bitmap }, [bitmap]);
    } catch (error) {
      freeBitmap(bitmap);
      throw error;
    }
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  };
  return new Promise((started) => {
    worker.addEventListener('message', (event: MessageEvent<EncoderAnswer>) => {
      const answer = event.data;
      if ('ready' in answer) {
        if (!answer.ready) worker.terminate();
        return started(answer.ready ? encode : null);
      }
      const waiter = waiting.get(answer.id);
      waiting.delete(answer.id);
      if ('blob' in answer) waiter?.resolve(answer.blob);
      else waiter?.reject(new Error(answer.failed));
    });
    worker.addEventListener('error', () => {
      failed = true;
      worker.terminate();
      for (const waiter of waiting.values()) waiter.reject(encodingFailed());
      waiting.clear();
      started(null);
    });
  });
}

let encoder: Promise<Encode> | null = null;

function encoderOf(): Promise<Encode> {
  // A worker that cannot start (no such script, or the page may not start one) leaves the page's
  // thread to encode.
  encoder ??= typeof Worker === 'function' ? Promise.resolve().then(startEncoder).then((encode) => encode ?? encodeHere, () => encodeHere) : Promise.resolve(encodeHere);
  return encoder;
}

export const pngImages: PageImages<ImageBitmap, Blob> = {
  encode: (bitmap) => encoderOf().then((encode) => encode(bitmap)),
  // The pixels come back as they were encoded: no colour space applies to them.
  decode: (blob) => createImageBitmap(blob, { colorSpaceConversion: 'none' }),
  free: freeBitmap,
};
