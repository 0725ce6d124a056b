import assert from 'node:assert/strict';
import { test } from 'node:test';
import { cutMarksHint } from '../src/cutMarks';

test('the hint under Cut marks shows while they are on in a margin under 6 pt', () => {
  const hint = 'Cut marks need a sheet margin of at least 6 pt.';
  const cases: [boolean, number, string | null][] = [
    // cut marks, margin, hint
    [true, 0, hint],
    [true, 5.99, hint],
    [true, 6, null],
    [true, 72, null],
    [false, 0, null],
    [false, 18, null],
  ];
  for (const [cutMarks, marginPt, expected] of cases) {
    assert.equal(cutMarksHint({ cutMarks, marginPt }), expected, `cut marks ${cutMarks}, margin ${marginPt}`);
  }
});
