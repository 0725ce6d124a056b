import assert from 'node:assert/strict';
import { test } from 'node:test';
import { composeFace, type FaceContext, type PageBitmap } from '../src/faceComposer';
import { apply, type Matrix, type Point } from '../src/faceGeometry';
import type { Face, PageItem } from '../src/facePlan';

const round = (point: Point) => point.map((value) => Math.round(value * 100) / 100 + 0).join(',');

// A context that writes down what it draws, each point as the canvas pixel it lands on.
function recordingContext() {
  const drawn: string[] = [];
  let transform: Matrix = [1, 0, 0, 1, 0, 0];
  let path: string[] = [];
  const context = {
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    lineCap: '',
    lineJoin: '',
    miterLimit: 10,
    font: '',
    globalAlpha: 1,
    imageSmoothingQuality: 'low',
    fontKerning: 'auto',
    save: () => undefined,
    restore: () => void drawn.push('restore'),
    setTransform: (...matrix: Matrix) => void (transform = matrix),
    beginPath: () => void (path = []),
    moveTo: (x: number, y: number) => void path.push(round(apply(transform, [x, y]))),
    lineTo: (x: number, y: number) => void path.push(round(apply(transform, [x, y]))),
    closePath: () => void path.push('close'),
    clip: () => void drawn.push(`clip ${path.join(' ')}`),
    fillRect: (x: number, y: number, width: number, height: number) => void drawn.push(`fill ${context.fillStyle} ${x},${y} ${width}x${height}`),
    drawImage: (image: { name: string; width: number; height: number }) => {
      const corners: Point[] = [[0, 0], [image.width, image.height]];
      drawn.push(`image ${image.name} ${corners.map((corner) => round(apply(transform, corner))).join(' ')}`);
    },
    stroke: () => {
      const width = context.lineWidth * Math.hypot(transform[0], transform[1]);
      drawn.push(`stroke ${path.join(' ')} ${width}px ${context.strokeStyle} ${context.lineCap} ${context.lineJoin}`);
    },
    fillText: (text: string, x: number, y: number) => {
      const up = round(apply(transform, [x, y - 10]));
      drawn.push(`text ${text} at ${round(apply(transform, [x, y]))} up to ${up} ${context.font} ${context.fillStyle} ${context.globalAlpha}`);
    },
  };
  return { context: context as unknown as FaceContext, drawn };
}

// A booklet face of 200 × 100 points with one page in each half, the left one upside down; a
// border, a crop mark and a page number.
const face: Face = {
  sheet: 2,
  width: 200,
  height: 100,
  items: [
    { type: 'page', page: 0, box: [0, 0, 50, 100], matrix: [1, 0, 0, 1, 100, 0], clip: [[[100, 0], [150, 0], [150, 100], [100, 100]], [[100, 0], [200, 0], [200, 50], [100, 50]]] },
    { type: 'page', page: 1, box: [0, 0, 50, 100], matrix: [-1, 0, 0, -1, 100, 100], clip: [[[50, 0], [100, 0], [100, 100], [50, 100]]] },
    { type: 'page', page: 2, box: [0, 0, 50, 100], matrix: [1, 0, 0, 1, 0, 0], clip: [] },
    { type: 'rect', points: [[0.5, 0.5], [199.5, 0.5], [199.5, 99.5], [0.5, 99.5]], width: 1, color: [0.5, 0.5, 0.5], clip: [] },
    { type: 'line', points: [[0, 4], [18, 4]], width: 0, color: [0, 0, 0], clip: [] },
    { type: 'text', text: '3', font: 'Helvetica', size: 10, matrix: [1, 0, 0, 1, 95, 20], color: [1, 0, 0], opacity: 0.5, clip: [] },
  ],
};

test('a face is composed in drawing order: paper, pages through their matrices inside their clips, strokes and text', () => {
  const { context, drawn } = recordingContext();
  // Page 0 has a bitmap of half the size wanted, page 1 one of the size wanted, page 2 none yet.
  const bitmaps = new Map([
    [0, { name: 'p0', width: 50, height: 100 }],
    [1, { name: 'p1', width: 100, height: 200 }],
  ]);
  composeFace(context, face, 2, (item: PageItem) => (bitmaps.get(item.page) as unknown as PageBitmap) ?? null);
  assert.deepEqual(drawn, [
    'fill #ffffff 0,0 400x200',
    // Both clips of page 0 narrow it: the right half's left part, the face's lower half.
    'clip 200,200 300,200 300,0 200,0 close',
    'clip 200,200 400,200 400,100 200,100 close',
    'image p0 200,0 300,200',
    'restore',
    // Upside down: the bitmap's first row lies along the bottom of the left half.
    'clip 100,200 200,200 200,0 100,0 close',
    'image p1 200,200 100,0',
    'restore',
    'restore',
    'stroke 1,199 399,199 399,1 1,1 close 2px rgb(128 128 128) butt miter',
    'restore',
    // A line 0 points wide is one pixel wide.
    'stroke 0,192 36,192 1px rgb(0 0 0) butt miter',
    'restore',
    'text 3 at 190,160 up to 190,140 10px "Plicora Helvetica" rgb(255 0 0) 0.5',
    'restore',
  ]);
});
