// The preview's geometry: from a face's points (y upward) to the canvas's pixels (y downward),
// from a page's bitmap to the box it covers, and the sizes at which bitmaps are drawn.

// x' = a·x + c·y + e, y' = b·x + d·y + f, in the order of the canvas's `transform`.
export type Matrix = [number, number, number, number, number, number];
export type Point = [number, number];
// [x0, y0, x1, y1]
export type Box = [number, number, number, number];

export interface Size {
  width: number;
  height: number;
}

// `first`, then `then`.
export function compose(first: Matrix, then: Matrix): Matrix {
  const [a, b, c, d, e, f] = first;
  const [A, B, C, D, E, F] = then;
  return [A * a + C * b, B * a + D * b, A * c + C * d, B * c + D * d, A * e + C * f + E, B * e + D * f + F];
}

export function apply(matrix: Matrix, [x, y]: Point): Point {
  const [a, b, c, d, e, f] = matrix;
  return [a * x + c * y + e, b * x + d * y + f];
}

// A face `height` points high on a canvas of `scale` pixels a point.
export function faceToCanvas(height: number, scale: number): Matrix {
  return [scale, 0, 0, -scale, 0, height * scale];
}

function boxSize([x0, y0, x1, y1]: Box): Size {
  return { width: Math.abs(x1 - x0), height: Math.abs(y1 - y0) };
}

// A bitmap of `size` pixels drawn over `box`, its first row along the box's top edge.
export function bitmapToBox(box: Box, size: Size): Matrix {
  const { width, height } = boxSize(box);
  return [width / size.width, 0, 0, -height / size.height, Math.min(box[0], box[2]), Math.max(box[1], box[3])];
}

// Text is set in its own space with y upward; the canvas sets it with y downward.
export const TEXT_UPRIGHT: Matrix = [1, 0, 0, -1, 0, 0];

// The pixels that `box` takes on the canvas under `matrix`, at `scale` pixels a point: each side
// stretched by the length its direction has under the matrix.
export function placedSize(box: Box, matrix: Matrix, scale: number): Size {
  const [a, b, c, d] = matrix;
  const { width, height } = boxSize(box);
  return { width: width * Math.hypot(a, b) * scale, height: height * Math.hypot(c, d) * scale };
}

// No bitmap grows beyond this many pixels: the preview never needs more.
export const MOST_BITMAP_PIXELS = 16 * 1024 * 1024;

// The bitmap drawn for a placement of `placed` pixels: the box at one scale, sharp enough in both
// directions, whole pixels. Answers its size and its pixels per unit of the box.
export function bitmapSize(box: Box, placed: Size): Size & { scale: number } {
  const { width, height } = boxSize(box);
  let scale = Math.max(placed.width / width, placed.height / height);
  if (width * height * scale * scale > MOST_BITMAP_PIXELS) scale = Math.sqrt(MOST_BITMAP_PIXELS / (width * height));
  return { width: Math.max(1, Math.ceil(width * scale)), height: Math.max(1, Math.ceil(height * scale)), scale };
}

// A bitmap up to 10 % smaller than wanted is sharp enough; a larger one is drawn scaled down.
export const SHARP_ENOUGH = 1.1;

export function needsSharper(held: Size, wanted: Size): boolean {
  return wanted.width > held.width * SHARP_ENOUGH || wanted.height > held.height * SHARP_ENOUGH;
}
