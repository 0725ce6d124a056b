import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { warmUpPdf } from '../src/rendererWarmUp';

test('the page drawn to ready the renderer is a sound PDF showing its text', () => {
  const folder = mkdtempSync(join(tmpdir(), 'warm-up-'));
  try {
    const file = join(folder, 'warm-up.pdf');
    writeFileSync(file, warmUpPdf());
    assert.match(execFileSync('qpdf', ['--check', file], { encoding: 'utf8' }), /No syntax or stream encoding errors/);
    const text = execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' });
    assert.equal(text.match(/The quick brown fox jumps over the lazy dog\./g)?.length, 2);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
