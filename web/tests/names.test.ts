import assert from 'node:assert/strict';
import { test } from 'node:test';
import { firstPdfPath, lastPathComponent, outputFileName } from '../src/names';
import { defaultSettings, type Settings } from '../src/settings';

test('output file names follow the document and the format', () => {
  const table: [string | null, Partial<Settings>, string][] = [
    ['Report.PDF', { format: 'mini' }, 'Report-mini-booklet.pdf'],
    ['scan', { format: 'crop' }, 'scan-cropped.pdf'],
    ['grid.pdf', { format: 'nup', cols: 3, rows: 2 }, 'grid-3x2.pdf'],
    ['tickets.pdf', { format: 'cutstack', cols: 3, rows: 2 }, 'tickets-cutstack.pdf'],
    ['card.PDF', { format: 'repeat', cols: 2, rows: 5, doubleSided: true }, 'card-repeat.pdf'],
    ['a.pdf.pdf', { format: 'booklet' }, 'a.pdf-booklet.pdf'],
    ['notes.Pdf', { format: 'numbers' }, 'notes-numbered.pdf'],
    [null, { format: 'booklet' }, 'document-booklet.pdf'],
    ['', { format: 'crop' }, 'document-cropped.pdf'],
  ];
  for (const [name, changes, expected] of table) {
    assert.equal(outputFileName(name, { ...defaultSettings(), ...changes }), expected, String(name));
  }
});

test('the last path component follows either separator', () => {
  assert.equal(lastPathComponent('/home/ann/Docs/zine.pdf'), 'zine.pdf');
  assert.equal(lastPathComponent('C:\\Users\\ann\\zine.pdf'), 'zine.pdf');
  assert.equal(lastPathComponent('/mixed\\dir/zine.pdf'), 'zine.pdf');
  assert.equal(lastPathComponent('zine.pdf'), 'zine.pdf');
});

test('the first dropped PDF is the first path ending in .pdf in any case', () => {
  assert.equal(firstPdfPath(['/a/notes.txt', '/a/B.PDF', '/a/c.pdf']), '/a/B.PDF');
  assert.equal(firstPdfPath(['/a/notes.txt', '/a/pdf']), undefined);
  assert.equal(firstPdfPath([]), undefined);
});
