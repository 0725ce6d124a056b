// The opened document's pages as the preview draws them: each page the renderer draws once, into
// a bitmap of the size at which it appears, covering exactly the box that a face places, unrotated
// (a face's matrix holds every turn) and without annotations (the output holds none); kept in a
// cache of two tiers, decoded and encoded. Pages wanted for the face on screen are drawn before
// those drawn ahead; a page the cache holds encoded is decoded again for a face, never drawn again.
import { BitmapCache, type PageImages } from './bitmapCache';
import type { PageBitmap } from './faceComposer';
import { needsSharper, type Box, type Size } from './faceGeometry';
import type { PageItem } from './facePlan';
import type { EngineDocument } from './host';
import type { Lease } from './lease';
import { pngImages } from './pageImages';
import type { OpenedSource } from './renderer';
import type { RendererPage, Viewport } from './rendererDocument';

// A page item and the bitmap it wants: its size and its pixels per unit of the box.
export interface Placement {
  item: PageItem;
  size: Size & { scale: number };
}

interface Drawing {
  key: string;
  placement: Placement;
  ahead: boolean;
  done: Promise<void>;
  finish(error?: unknown): void;
}

// How many pages the renderer draws at once: its worker reads the next while one is painted.
const DRAWN_AT_ONCE = 2;
const TRANSPARENT = 'rgba(0, 0, 0, 0)';

type ViewportMaker = new (options: { viewBox: Box; userUnit: number; scale: number; rotation: number; offsetX: number; offsetY: number; dontFlip: boolean }) => Viewport;

function keyOf(item: PageItem): string {
  return `${item.page} ${item.box.join(' ')}`;
}

function freeCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

// The box with its lower-left corner first, as the renderer's viewports take it.
function ordered([x0, y0, x1, y1]: Box): Box {
  return [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)];
}

// The renderer exports no viewport class of its own; its pages make viewports, whose class takes
// any view box.
function boxViewport(page: RendererPage, placement: Placement): Viewport {
  const Maker = page.getViewport({ scale: 1 }).constructor as ViewportMaker;
  return new Maker({ viewBox: ordered(placement.item.box), userUnit: 1, scale: placement.size.scale, rotation: 0, offsetX: 0, offsetY: 0, dontFlip: false });
}

function drawingOf(key: string, placement: Placement, ahead: boolean): Drawing {
  let finish: (error?: unknown) => void = () => undefined;
  const done = new Promise<void>((resolve, reject) => {
    finish = (error) => (error === undefined ? resolve() : reject(error));
  });
  done.catch(() => undefined);
  return { key, placement, ahead, done, finish };
}

export class SourcePages {
  private readonly cache: BitmapCache<ImageBitmap, Blob>;
  // The sharpest drawing asked for each key, while it is waiting or under way.
  private readonly drawings = new Map<string, Drawing>();
  private readonly waiting: Drawing[] = [];
  // The pages of the faces being composed: those asked for together (in one run of the page's
  // code, up to its next microtask) most recently. They stay decoded until others are asked for,
  // so that no page of a face is encoded between its arrival and the face's drawing.
  private inView = new Set<string>();
  private seeing = false;
  private running = 0;
  private closed = false;

  constructor(
    private readonly opened: OpenedSource,
    private readonly source: Lease<EngineDocument>,
    private readonly images: PageImages<ImageBitmap, Blob> = pngImages,
  ) {
    this.cache = new BitmapCache(images, (key) => this.inView.has(key));
  }

  // The decoded bitmap held for the item, of whatever size; null while none is, also while the
  // page is held encoded (`draw` then decodes it).
  held(item: PageItem): PageBitmap | null {
    const key = keyOf(item);
    this.see(key);
    return this.cache.get(key) ?? null;
  }

  // Whether the placement has no bitmap, or none sharp enough; one held encoded counts.
  lacks(placement: Placement): boolean {
    const held = this.cache.sizeOf(keyOf(placement.item));
    return held === undefined || needsSharper(held, placement.size);
  }

  // Draws the placement's bitmap unless one sharp enough is held or on its way; one drawn
  // `ahead` waits behind those that are not. For a face, a page held encoded is decoded first:
  // this then resolves once it is (a sharper drawing asked for goes on).
  draw(placement: Placement, ahead: boolean): Promise<void> {
    if (ahead || this.closed) return this.drawSharp(placement, ahead);
    const key = keyOf(placement.item);
    this.see(key);
    const decoding = this.cache.has(key) && this.cache.get(key) === undefined ? this.decode(placement) : null;
    const drawing = this.drawSharp(placement, ahead);
    return decoding ?? drawing;
  }

  // Frees every bitmap and the renderer's document; drawings still waiting end with nothing drawn.
  close(): void {
    this.closed = true;
    for (const drawing of this.waiting.splice(0)) drawing.finish();
    this.cache.clear();
    void this.opened.document.destroy().catch(() => undefined);
    this.source.release();
  }

  private see(key: string): void {
    if (!this.seeing) {
      this.seeing = true;
      this.inView = new Set();
      queueMicrotask(() => (this.seeing = false));
    }
    this.inView.add(key);
  }

  // A page that cannot be decoded is drawn again.
  private async decode(placement: Placement): Promise<void> {
    if (!(await this.cache.decoded(keyOf(placement.item))) && !this.closed) await this.drawSharp(placement, false);
  }

  private drawSharp(placement: Placement, ahead: boolean): Promise<void> {
    const key = keyOf(placement.item);
    const under = this.drawings.get(key);
    if (under !== undefined && !needsSharper(under.placement.size, placement.size)) {
      if (!ahead) under.ahead = false;
      return under.done;
    }
    if (!this.lacks(placement) || this.closed) return Promise.resolve();
    const drawing = drawingOf(key, placement, ahead);
    this.drawings.set(key, drawing);
    this.waiting.push(drawing);
    this.pump();
    return drawing.done;
  }

  private next(): Drawing | undefined {
    const index = Math.max(0, this.waiting.findIndex((drawing) => !drawing.ahead));
    return this.waiting.splice(index, 1)[0];
  }

  private pump(): void {
    while (this.running < DRAWN_AT_ONCE && this.waiting.length > 0) {
      const drawing = this.next() as Drawing;
      this.running++;
      this.render(drawing.placement)
        .then((bitmap) => this.keep(drawing, bitmap))
        .then(() => drawing.finish(), (error: unknown) => drawing.finish(error))
        .finally(() => {
          if (this.drawings.get(drawing.key) === drawing) this.drawings.delete(drawing.key);
          this.running--;
          this.pump();
        });
    }
  }

  // A bitmap no larger than the one held (a sharper one came first) is freed at once.
  private keep(drawing: Drawing, bitmap: ImageBitmap): void {
    const held = this.cache.sizeOf(drawing.key);
    if (this.closed || (held !== undefined && held.width >= bitmap.width && held.height >= bitmap.height)) this.images.free(bitmap);
    else this.cache.put(drawing.key, bitmap);
  }

  // The viewport maps the box onto the bitmap at one scale; the transform stretches that by less
  // than a pixel to fill the bitmap's whole pixels. The page is kept as an image bitmap: a canvas
  // that faces are drawn from is held twice by some browsers, once more as the picture they draw
  // from it.
  private async render(placement: Placement): Promise<ImageBitmap> {
    const page = await this.opened.reading.unlessFailed(this.opened.document.getPage(placement.item.page + 1));
    const viewport = boxViewport(page, placement);
    const canvas = document.createElement('canvas');
    canvas.width = placement.size.width;
    canvas.height = placement.size.height;
    const canvasContext = canvas.getContext('2d');
    if (!canvasContext) throw new Error('the preview canvas has no 2-D drawing context');
    const transform = [canvas.width / viewport.width, 0, 0, canvas.height / viewport.height, 0, 0];
    const task = page.render({ canvasContext, viewport, transform, annotationMode: this.opened.renderer.AnnotationMode.DISABLE, background: TRANSPARENT });
    try {
      await this.opened.reading.unlessFailed(task.promise);
      return await createImageBitmap(canvas);
    } finally {
      // The bitmap is all the preview keeps of a page: the canvas drawn into, and the renderer's
      // drawing instructions and pictures for the page, go once it is made (the renderer's at the
      // end of other drawings of the page still under way).
      page.cleanup();
      freeCanvas(canvas);
    }
  }
}
