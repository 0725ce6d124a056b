import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pdfText } from './pdfText.mjs';
import { ReadFailure, rangeParameters, sourceParameters, type RangeReaderFactory } from '../src/documentReading';

declare const PLICORA_NODE_MODULES: string;

interface Renderer {
  PDFDataRangeTransport: RangeReaderFactory;
  getDocument(options: Record<string, unknown>): {
    promise: Promise<{ numPages: number; getPage(n: number): Promise<{ getOperatorList(): Promise<{ fnArray: number[] }> }> }>;
    destroy(): Promise<void>;
  };
}

const renderer = (): Promise<Renderer> => import(`${PLICORA_NODE_MODULES}/pdfjs-dist/legacy/build/pdf.mjs`);
const DOCUMENT_URL = 'plicora://localhost/output/1.pdf';
const unexpected = (error: unknown): never => assert.fail(`unexpected read failure: ${String(error)}`);

// A PDF of `pages` pages: the page objects first, then each page's padded content stream, so
// that the file is many reading parts long.
function manyPagePdf(pages: number): Uint8Array {
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>'];
  const kids = Array.from({ length: pages }, (_, i) => `${3 + i} 0 R`).join(' ');
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`);
  for (let i = 0; i < pages; i++) {
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${3 + pages + i} 0 R >>`);
  }
  for (let i = 0; i < pages; i++) {
    const content = `0 0 1 rg 72 72 ${100 + i} 500 re f\n${'% padding\n'.repeat(200)}`;
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  }
  return new TextEncoder().encode(pdfText(objects));
}

// Serves `file` at DOCUMENT_URL like the host does, and records every read.
function serveDocument(file: Uint8Array): { begin: number; end: number }[] {
  const reads: { begin: number; end: number }[] = [];
  globalThis.fetch = (async (url: string, init: { headers: Record<string, string> }) => {
    assert.equal(url, DOCUMENT_URL);
    const range = init.headers.Range?.match(/^bytes=(\d+)-(\d+)$/);
    const begin = range ? Number(range[1]) : 0;
    const end = range ? Number(range[2]) + 1 : file.length;
    reads.push({ begin, end });
    return new Response(file.slice(begin, end), { status: range ? 206 : 200 });
  }) as unknown as typeof fetch;
  return reads;
}

test('a large document is read in parts, only where the shown pages need them', async () => {
  const pdfjs = await renderer();
  const file = manyPagePdf(400);
  const reads = serveDocument(file);
  const task = pdfjs.getDocument({
    ...rangeParameters(pdfjs.PDFDataRangeTransport, DOCUMENT_URL, file.length, unexpected),
    isEvalSupported: false,
  });
  const document = await task.promise;
  assert.equal(document.numPages, 400);
  for (const pageNumber of [1, 250]) {
    const operators = await (await document.getPage(pageNumber)).getOperatorList();
    assert.ok(operators.fnArray.length > 0);
  }
  const read = reads.reduce((total, { begin, end }) => total + end - begin, 0);
  assert.ok(read < file.length / 2, `${read} of ${file.length} bytes read`);
  assert.ok(reads.every(({ begin, end }) => begin < end && end <= file.length));
  await task.destroy();
});

test('a part that cannot be read ends the wait for it with the reason', async () => {
  const pdfjs = await renderer();
  globalThis.fetch = (async () => new Response('not found', { status: 404, statusText: 'Not Found' })) as unknown as typeof fetch;
  const reading = new ReadFailure();
  const task = pdfjs.getDocument({
    ...rangeParameters(pdfjs.PDFDataRangeTransport, DOCUMENT_URL, 1_000_000, reading.failed),
    isEvalSupported: false,
  });
  await assert.rejects(reading.unlessFailed(task.promise), /^Error: the output could not be read \(404 Not Found\)$/);
  await task.destroy();
});

test('a small document is read whole, and a file the page holds is read into bytes of their own each time', async () => {
  const pdfjs = await renderer();
  const file = manyPagePdf(3);
  const reads = serveDocument(file);
  const whole = await sourceParameters(pdfjs.PDFDataRangeTransport, { url: DOCUMENT_URL, size: file.length }, unexpected);
  assert.deepEqual(whole, { data: file });
  assert.deepEqual(reads, [{ begin: 0, end: file.length }]);
  const held = new Blob([new Uint8Array([1, 2, 3])]);
  const [first, second] = await Promise.all([1, 2].map(() => sourceParameters(pdfjs.PDFDataRangeTransport, { file: held }, unexpected)));
  assert.deepEqual([first.data, second.data], [new Uint8Array([1, 2, 3]), new Uint8Array([1, 2, 3])]);
  assert.notEqual((first.data as Uint8Array).buffer, (second.data as Uint8Array).buffer);
});
