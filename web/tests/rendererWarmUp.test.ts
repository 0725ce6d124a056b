import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { warmUpPdf } from '../src/rendererWarmUp';

test('the page drawn to ready the renderer is a sound PDF showing its text in sound embedded fonts', () => {
  const folder = mkdtempSync(join(tmpdir(), 'warm-up-'));
  try {
    const file = join(folder, 'warm-up.pdf');
    writeFileSync(file, warmUpPdf());
    assert.match(execFileSync('qpdf', ['--check', file], { encoding: 'utf8' }), /No syntax or stream encoding errors/);
    const text = execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' });
    assert.equal(text.match(/The quick brown fox jumps over the lazy dog\./g)?.length, 2);
    assert.equal(text.match(/The quick brown fox jumps over the lazy dog PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS/g)?.length, 40);
    const fonts = execFileSync('pdffonts', [file], { encoding: 'utf8' });
    assert.equal(fonts.match(/^WARMU[A-T]\+Sample\d+ +Type 1 +Custom +yes yes yes/gm)?.length, 20);
    // Another reader draws every glyph of the embedded fonts without a complaint.
    const drawn = spawnSync('pdftoppm', ['-r', '36', '-png', file, join(folder, 'page')], { encoding: 'utf8' });
    assert.equal(drawn.status, 0);
    assert.equal(drawn.stderr, '');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
