// The worker that encodes the preview's page bitmaps as PNG files off the page's thread (see
// pageImages.ts). It first says whether it can: whether it has off-screen canvases that encode.
// Each message then holds a bitmap, handed over, which it frees once encoded.
import type { EncoderAnswer } from './pageImages';

interface WorkerScope {
  postMessage(answer: EncoderAnswer): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<{ id: number; bitmap: ImageBitmap }>) => void): void;
}

const scope = self as unknown as WorkerScope;

function canEncode(): boolean {
  return typeof OffscreenCanvas === 'function' && typeof OffscreenCanvas.prototype.convertToBlob === 'function' && new OffscreenCanvas(1, 1).getContext('2d') !== null;
}

async function encode(bitmap: ImageBitmap): Promise<Blob> {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  try {
    const context = canvas.getContext('2d');
    if (!context) throw new Error('an off-screen canvas has no 2-D drawing context');
    context.drawImage(bitmap, 0, 0);
    return await canvas.convertToBlob({ type: 'image/png' });
  } finally {
    bitmap.close();
    canvas.width = canvas.height = 0;
  }
}

scope.addEventListener('message', ({ data: { id, bitmap } }) => {
  encode(bitmap).then(
    (blob) => scope.postMessage({ id, blob }),
    (error: unknown) => scope.postMessage({ id, failed: String(error) }),
  );
});
scope.postMessage({ ready: canEncode() });
