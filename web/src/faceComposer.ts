// Composes a sheet face on a canvas from its description: paper white, then each item in drawing
// order inside its clip polygons — a source page from its bitmap, drawn through the item's matrix;
// lines and rectangles stroked as a PDF strokes them; texts set in the Helvetica-metric font.
import { bitmapToBox, compose, faceToCanvas, TEXT_UPRIGHT, type Matrix, type Point, type Size } from './faceGeometry';
import type { Color, Face, FaceItem, PageItem, StrokeItem, TextItem } from './facePlan';

export const PAPER = '#ffffff';
// The family under which the font that stands in for Helvetica is loaded.
export const TEXT_FONT_FAMILY = 'Plicora Helvetica';
// PDF's default miter limit, which the canvas shares.
const MITER_LIMIT = 10;

// The parts of a canvas's 2-D context that composing uses.
export type FaceContext = Pick<
  CanvasRenderingContext2D,
  | 'save' | 'restore' | 'setTransform' | 'beginPath' | 'moveTo' | 'lineTo' | 'closePath' | 'clip' | 'fillRect' | 'drawImage'
  | 'stroke' | 'fillText' | 'fillStyle' | 'strokeStyle' | 'lineWidth' | 'lineCap' | 'lineJoin' | 'miterLimit' | 'font'
  | 'globalAlpha' | 'imageSmoothingQuality' | 'fontKerning'
>;

export type PageBitmap = CanvasImageSource & Size;

// The bitmap held for a page item, of whatever size; null while it has none.
export type BitmapOf = (item: PageItem) => PageBitmap | null;

function cssColor(color: Color): string {
  return `rgb(${color.map((component) => Math.round(component * 255)).join(' ')})`;
}

function tracePath(context: FaceContext, points: Point[], closed: boolean): void {
  context.beginPath();
  points.forEach(([x, y], index) => (index === 0 ? context.moveTo(x, y) : context.lineTo(x, y)));
  if (closed) context.closePath();
}

// Every polygon narrows what shows.
function clipTo(context: FaceContext, polygons: Point[][], toCanvas: Matrix): void {
  context.setTransform(...toCanvas);
  for (const polygon of polygons) {
    tracePath(context, polygon, true);
    context.clip();
  }
}

function drawPage(context: FaceContext, item: PageItem, toCanvas: Matrix, bitmapOf: BitmapOf): void {
  const bitmap = bitmapOf(item);
  if (bitmap === null) return;
  context.setTransform(...compose(compose(bitmapToBox(item.box, bitmap), item.matrix), toCanvas));
  context.drawImage(bitmap, 0, 0);
}

// A width of 0 is the thinnest line the device draws: one pixel.
function drawStroke(context: FaceContext, item: StrokeItem, toCanvas: Matrix, scale: number): void {
  context.setTransform(...toCanvas);
  context.lineWidth = item.width > 0 ? item.width : 1 / scale;
  context.lineCap = 'butt';
  context.lineJoin = 'miter';
  context.miterLimit = MITER_LIMIT;
  context.strokeStyle = cssColor(item.color);
  tracePath(context, item.points, item.type === 'rect');
  context.stroke();
}

function drawText(context: FaceContext, item: TextItem, toCanvas: Matrix): void {
  context.setTransform(...compose(compose(TEXT_UPRIGHT, item.matrix), toCanvas));
  context.font = `${item.size}px "${TEXT_FONT_FAMILY}"`;
  // The PDF shows the text with Tj, which does not kern.
  context.fontKerning = 'none';
  context.fillStyle = cssColor(item.color);
  context.globalAlpha = item.opacity;
  context.fillText(item.text, 0, 0);
}

function drawItem(context: FaceContext, item: FaceItem, toCanvas: Matrix, scale: number, bitmapOf: BitmapOf): void {
  switch (item.type) {
    case 'page':
      return drawPage(context, item, toCanvas, bitmapOf);
    case 'line':
    case 'rect':
      return drawStroke(context, item, toCanvas, scale);
    case 'text':
      return drawText(context, item, toCanvas);
  }
}

// Composes `face` at `scale` pixels a point on a context whose canvas is the face's size in pixels.
export function composeFace(context: FaceContext, face: Face, scale: number, bitmapOf: BitmapOf): void {
  const toCanvas = faceToCanvas(face.height, scale);
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.fillStyle = PAPER;
  context.fillRect(0, 0, Math.ceil(face.width * scale), Math.ceil(face.height * scale));
  context.imageSmoothingQuality = 'high';
  for (const item of face.items) {
    context.save();
    clipTo(context, item.clip, toCanvas);
    drawItem(context, item, toCanvas, scale, bitmapOf);
    context.restore();
  }
}
