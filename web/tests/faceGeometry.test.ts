import assert from 'node:assert/strict';
import { test } from 'node:test';
import { apply, bitmapSize, bitmapToBox, compose, faceToCanvas, needsSharper, placedSize, type Box, type Matrix, type Point } from '../src/faceGeometry';

const near = (actual: Point, expected: Point) => assert.deepEqual(actual.map((value) => Math.round(value * 1000) / 1000 + 0), expected);

test('a face point lands on the canvas with y downward', () => {
  // A Letter face (792 × 612 points) at 2 pixels a point.
  const toCanvas = faceToCanvas(612, 2);
  const cases: [Point, Point][] = [
    [[0, 0], [0, 1224]],
    [[0, 612], [0, 0]],
    [[792, 612], [1584, 0]],
    [[100, 50], [200, 1124]],
  ];
  for (const [face, canvas] of cases) near(apply(toCanvas, face), canvas);
});

test('a bitmap covers its box exactly, its first row along the box top, through the item matrix', () => {
  // A Letter page's media box halved onto the right half of a booklet face, and turned upside
  // down onto the left half, as a flipped back puts it.
  const box: Box = [0, 0, 612, 792];
  const bitmap = { width: 306, height: 396 };
  const cases: { matrix: Matrix; corners: Point[] }[] = [
    { matrix: [0.5, 0, 0, 0.5, 396, 108], corners: [[396, 504], [702, 504], [702, 108], [396, 108]] },
    { matrix: [-0.5, 0, 0, -0.5, 396, 504], corners: [[396, 108], [90, 108], [90, 504], [396, 504]] },
    // Turned a quarter: the page's top edge goes to the face's left.
    { matrix: [0, 0.5, -0.5, 0, 504, 0], corners: [[108, 0], [108, 306], [504, 306], [504, 0]] },
  ];
  for (const { matrix, corners } of cases) {
    const toFace = compose(bitmapToBox(box, bitmap), matrix);
    const pixels: Point[] = [[0, 0], [306, 0], [306, 396], [0, 396]];
    pixels.forEach((pixel, index) => near(apply(toFace, pixel), corners[index]));
  }
  // A box that does not start at the origin: the bitmap's corner is the box's top-left.
  near(apply(bitmapToBox([18, 36, 118, 236], { width: 50, height: 100 }), [0, 0]), [18, 236]);
  near(apply(bitmapToBox([18, 36, 118, 236], { width: 50, height: 100 }), [50, 100]), [118, 36]);
});

test('a placement asks for the pixels it takes on screen, at one scale for the whole box', () => {
  const cases: { box: Box; matrix: Matrix; scale: number; placed: [number, number]; bitmap: [number, number] }[] = [
    { box: [0, 0, 612, 792], matrix: [0.5, 0, 0, 0.5, 0, 0], scale: 2, placed: [612, 792], bitmap: [612, 792] },
    { box: [0, 0, 612, 792], matrix: [0, -0.5, 0.5, 0, 0, 0], scale: 1, placed: [306, 396], bitmap: [306, 396] },
    // Stretched more across than down: the sharper direction sets the scale.
    { box: [0, 0, 100, 100], matrix: [2, 0, 0, 1, 0, 0], scale: 1, placed: [200, 100], bitmap: [200, 200] },
    { box: [10, 10, 20.5, 30], matrix: [1, 0, 0, 1, 0, 0], scale: 1, placed: [10.5, 20], bitmap: [11, 20] },
  ];
  for (const { box, matrix, scale, placed, bitmap } of cases) {
    const size = placedSize(box, matrix, scale);
    assert.deepEqual([size.width, size.height], placed);
    const drawn = bitmapSize(box, size);
    assert.deepEqual([drawn.width, drawn.height], bitmap);
  }
  // A huge placement is drawn at no more than 16 million pixels.
  const huge = bitmapSize([0, 0, 1000, 1000], { width: 10000, height: 10000 });
  assert.deepEqual([huge.width, huge.height], [4096, 4096]);
});

test('a bitmap more than 10 % smaller than wanted is drawn again sharper; a larger one is scaled down', () => {
  const held = { width: 1000, height: 500 };
  const cases: [number, number, boolean][] = [
    [1000, 500, false],
    [1100, 550, false],
    [1101, 500, true],
    [1000, 551, true],
    [400, 200, false],
  ];
  for (const [width, height, sharper] of cases) assert.equal(needsSharper(held, { width, height }), sharper, `${width} × ${height}`);
});
