import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { controlHelp, formatHelp } from '../src/help';
import { controlBindings } from '../src/settings';

// The page's source folder, fixed when the tests are compiled.
declare const PLICORA_WEB_DIR: string;

test('explains every setting and names only elements of the page', () => {
  const html = readFileSync(`${PLICORA_WEB_DIR}/index.html`, 'utf8');
  for (const { id } of controlBindings) assert.ok(controlHelp[id], `no help for the setting "${id}"`);
  for (const id of Object.keys(controlHelp)) assert.ok(html.includes(`id="${id}"`), `index.html has no element "${id}"`);
});

test('explains the printing terms in the words people are given', () => {
  const cases: [string, string][] = [
    ['creep', 'Moves the pages of the inner sheets toward the fold, so that the outer margins stay even once the booklet is trimmed.'],
    ['gutter', 'Extra space at the fold, between the two pages of a sheet.'],
    ['flip-backs', 'Turns every back face by 180° for printers that can only flip on the long edge.'],
    ['manual-duplex', 'For printers without two-sided printing: all fronts first, then the backs in reverse order.'],
  ];
  for (const [id, text] of cases) assert.equal(controlHelp[id], text);
});

test('gives each source box and each scale mode a line of its own', () => {
  const lines = (id: string) => controlHelp[id].split('\n').slice(1).map((line) => line.split(':')[0]);
  assert.deepEqual(lines('source-box'), ['Media box', 'Crop box', 'Trim box', 'Bleed box', 'Art box']);
  assert.deepEqual(lines('scale-mode'), ['Fit', 'Fit width', 'Actual size', 'Custom…']);
  assert.deepEqual(lines('pn-position'), ['Outer', 'Inner', 'The first page counts as a right-hand page.']);
});

test('names every format as the Format list does, in its order, and says what each makes', () => {
  const html = readFileSync(`${PLICORA_WEB_DIR}/index.html`, 'utf8');
  const list = /<select id="format">([\s\S]*?)<\/select>/.exec(html)?.[1] ?? '';
  const offered = [...list.matchAll(/<option [^>]*>([^<]*)<\/option>/g)].map(([, text]) => text);
  assert.equal(formatHelp.length, offered.length);
  for (const [index, [format, makes]] of formatHelp.entries()) {
    assert.ok(offered[index].startsWith(format), `"${offered[index]}" is not named "${format}"`);
    assert.ok(controlHelp.format.split('\n').includes(`${format}: ${makes}`), format);
  }
});
