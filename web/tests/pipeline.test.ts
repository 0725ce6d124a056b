import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BrowserHost, documentFromFile } from '../src/browserHost';
import { OutputDelivery } from '../src/exportPrint';
import { HostCommandError } from '../src/host';
import { engineSteps } from '../src/options';
import { DocumentPipeline, imposeDocument, openedDocumentText, sheetFacesText } from '../src/pipeline';
import { currentSettings, defaultSettings, replaceSettings } from '../src/settings';
import { fakeClock } from './fakeClock';
import { FakeHost, FakePreview, NamedDocument } from './fakeHost';
import { fakeElements, statusText } from './fakePage';
import { until } from './until';

test('status texts name pages and sheet faces', () => {
  assert.equal(sheetFacesText(6, 4), '6 pages → 4 sheet faces');
  assert.equal(sheetFacesText(1, 1), '1 pages → 1 sheet face');
  assert.equal(openedDocumentText('story.pdf', new NamedDocument('story', 6)), 'story.pdf — 6 pages');
  assert.equal(openedDocumentText('report.pdf', new NamedDocument('report', 12, true)), 'report.pdf — 12 pages (mixed page sizes)');
});

// The local server as a stub: keeps every opened document as 3 pages under the handles h1, h2, …
// except those that `drop` names (before or after they are given), and answers by naming the
// layout (none for a plan).
function stubServer(answer: (layout: string | null, body: string) => Response) {
  const requests: { url: string; body: string }[] = [];
  const kept = new Map<string, string>();
  const dropped = new Set<string>();
  let opened = 0;
  globalThis.fetch = (async (url: string, init: { body?: Uint8Array | Blob | string }) => {
    const body = init.body instanceof Blob ? await init.body.text() : typeof init.body === 'string' ? init.body : new TextDecoder().decode(init.body);
    requests.push({ url, body });
    const query = new URL(url, 'http://page/').searchParams;
    const handle = query.get('handle');
    if (url.startsWith('/api/open?')) {
      kept.set(`h${++opened}`, body);
      return Response.json({ handle: `h${opened}`, pages: 3 });
    }
    if (url.startsWith('/api/release')) return new Response(null, { status: 204 });
    if (handle === null) return answer(query.get('layout'), body);
    const source = dropped.has(handle) ? undefined : kept.get(handle);
    return source === undefined ? new Response('the document is no longer kept', { status: 410 }) : answer(query.get('layout'), source);
  }) as unknown as typeof fetch;
  return { requests, drop: (handle: string) => void dropped.add(handle) };
}

// A request as [path, handle, layout, body].
function described({ url, body }: { url: string; body: string }) {
  const address = new URL(url, 'http://page/');
  return [address.pathname, address.searchParams.get('handle'), address.searchParams.get('layout'), body];
}

async function browserSource() {
  return (await documentFromFile(new File(['source'], 'story.pdf')).load()).value;
}

test('numbering before a booklet imposes the numbered copy', async () => {
  const { requests } = stubServer((layout, body) => new Response(`${layout}(${body})`, { status: 200 }));
  const host = new BrowserHost();
  replaceSettings({ ...defaultSettings(), format: 'mini', chainNumbers: true, pnFormat: '' });

  await imposeDocument(host, await browserSource(), engineSteps(currentSettings()));

  assert.deepEqual(requests.map(described), [
    ['/api/open', null, null, 'source'],
    ['/api/impose', 'h1', 'numbers', ''],
    ['/api/impose', null, 'mini', 'numbers(source)'],
  ]);
  assert.equal(new URL(requests[0].url, 'http://page/').searchParams.get('name'), 'story.pdf');
  const options = requests.slice(1).map(({ url }) => JSON.parse(new URL(url, 'http://page/').searchParams.get('options') ?? ''));
  assert.equal(options[0].format, '{n}');
  assert.equal(options[1].signaturePages, 0);
  replaceSettings(defaultSettings());
  assert.equal(currentSettings().format, 'booklet');
});

test('a document the server has dropped is sent again once, silently, and released under its new handle', async () => {
  const server = stubServer((layout, body) => new Response(`${layout}(${body})`, { status: 200 }));
  const host = new BrowserHost();
  const source = await documentFromFile(new File(['source'], 'story.pdf')).load();
  server.drop('h1');
  await host.impose(source.value, { layout: 'nup', options: {} });
  server.drop('h2');
  server.drop('h3');
  const failed = await host.impose(source.value, { layout: 'nup', options: {} }).catch((error: unknown) => error);
  source.release();
  assert.deepEqual(server.requests.map(described), [
    ['/api/open', null, null, 'source'],
    ['/api/impose', 'h1', 'nup', ''],
    ['/api/open', null, null, 'source'],
    ['/api/impose', 'h2', 'nup', ''],
    ['/api/impose', 'h2', 'nup', ''],
    ['/api/open', null, null, 'source'],
    ['/api/impose', 'h3', 'nup', ''],
    ['/api/release', 'h3', null, ''],
  ]);
  assert.ok(failed instanceof HostCommandError);
  assert.deepEqual([failed.command, failed.message], ['impose', 'the document is no longer kept']);
});

test('the browser host asks for a face plan by handle with the steps and the faces as JSON, sending a dropped source again', async () => {
  const plan = { sheets: 4, unchanged: false, faces: [{ sheet: 2, width: 792, height: 612, items: [] }] };
  const steps = [{ layout: 'numbers', options: { startAt: 1 } }, { layout: 'booklet', options: { paper: 'a4' } }] as const;
  const cases = [
    { sheets: [2], body: { steps, sheets: [2] } },
    { sheets: undefined, body: { steps } },
  ];
  for (const { sheets, body } of cases) {
    const server = stubServer(() => Response.json(plan));
    server.drop('h1');
    const source = await documentFromFile(new File(['source'], 'story.pdf')).load();
    assert.deepEqual(await new BrowserHost().plan(source.value, steps, sheets), plan);
    assert.deepEqual(server.requests.map(described).map(([path, handle]) => [path, handle]), [
      ['/api/open', null],
      ['/api/plan', 'h1'],
      ['/api/open', null],
      ['/api/plan', 'h2'],
    ]);
    assert.deepEqual(JSON.parse(server.requests[3].body), body);
    // The preview's renderer reads the file the page holds.
    const preview = source.value.previewSource();
    assert.equal('file' in preview && (await preview.file.text()), 'source');
  }
});

test('an engine failure is a HostCommandError carrying the server message', async () => {
  stubServer(() => new Response('cols must be at least 1', { status: 422 }));
  const host = new BrowserHost();
  replaceSettings({ ...defaultSettings(), format: 'nup', cols: 0 });
  const imposing = imposeDocument(host, await browserSource(), engineSteps(currentSettings()));
  await assert.rejects(imposing, (error) => {
    assert.ok(error instanceof HostCommandError);
    assert.deepEqual([error.command, error.message], ['impose', 'cols must be at least 1']);
    return true;
  });
  replaceSettings(defaultSettings());
});

// A page with a pipeline on the fake host.
function page() {
  const elements = fakeElements();
  const host = new FakeHost();
  const preview = new FakePreview(host);
  const pipeline = new DocumentPipeline(host, preview, fakeClock().timers);
  replaceSettings(defaultSettings());
  return { elements, host, preview, pipeline, delivery: new OutputDelivery(host, pipeline) };
}

test('the faces of the settings on screen are planned at once; Export alone makes the whole output; every document is released once nothing holds it', async () => {
  const { elements, host, preview, pipeline, delivery } = page();
  await pipeline.open(host.documentAt('a.pdf'));
  assert.deepEqual([preview.shows, statusText(elements), host.plans], [['a.pdf 2'], '3 pages → 2 sheet faces', ['booklet(a.pdf) [1]']]);
  assert.equal(host.documents.size, 1);

  // An export holds its output while a plan with numbering follows.
  const finishSaving = host.saving.shut();
  const exporting = delivery.exportOutput();
  await host.saving.reached();
  replaceSettings({ ...defaultSettings(), chainNumbers: true });
  await pipeline.regenerate();
  finishSaving();
  await exporting;
  assert.deepEqual(host.saved, ['booklet#1(a.pdf) as a-booklet.pdf']);
  assert.deepEqual(host.plans.at(-1), 'numbers+booklet(a.pdf) [1]');

  // A failed plan and a failed preview keep the faces shown before.
  host.failing = 'booklet';
  await pipeline.regenerate();
  assert.equal(statusText(elements), 'Imposition failed: booklet failed');
  host.failing = null;
  preview.failing = true;
  await pipeline.regenerate();
  preview.failing = false;
  preview.read();

  // Another document opened while a plan runs on the first: the plan keeps its source, and is
  // shown no more.
  const finishPlanning = host.planned.shut();
  const planning = pipeline.regenerate();
  const opening = pipeline.open(host.documentAt('b.pdf'));
  await host.planned.reached();
  await until(() => pipeline.documentName === 'b.pdf', 'b.pdf opened');
  finishPlanning();
  await Promise.all([planning, opening]);
  await pipeline.settled();
  preview.read();

  assert.deepEqual(preview.shows, ['a.pdf 2', 'a.pdf 2', 'b.pdf 2']);
  assert.equal(statusText(elements), '3 pages → 2 sheet faces');
  assert.deepEqual(host.violations, []);
  assert.deepEqual(host.freedTwice(), []);
  assert.deepEqual(host.unfreed(), ['b.pdf']);
  replaceSettings(defaultSettings());
});

test('a failed plan marks the sheet shown as out of date until a plan succeeds again', async () => {
  const { elements, host, pipeline } = page();
  // Whether the preview is dimmed, and whether its note shows.
  const stale = () => [elements.get('preview')?.classes.has('stale'), elements.get('stale-note')?.hidden === false];
  await pipeline.open(host.documentAt('a.pdf'));
  const steps: [string | null, boolean[]][] = [
    ['booklet', [true, true]],
    ['booklet', [true, true]],
    [null, [false, false]],
  ];
  for (const [failing, expected] of steps) {
    host.failing = failing;
    await pipeline.regenerate();
    assert.deepEqual(stale(), expected, `failing: ${failing}`);
  }
});

test('slider steps while a plan is under way give one plan more, with the latest settings; never two at once', async () => {
  const { elements, host, preview, pipeline } = page();
  await pipeline.open(host.documentAt('a.pdf'));
  const finishPlanning = host.planned.shut();
  const steps = [1, 2, 3, 4].map((gutterPt) => {
    replaceSettings({ ...defaultSettings(), gutterPt });
    return pipeline.regenerate();
  });
  await host.planned.reached();
  finishPlanning();
  await Promise.all(steps);
  await pipeline.settled();
  const gutters = host.planOptions.map((options) => (options[0] as { gutterPt: number }).gutterPt);
  assert.deepEqual([gutters, host.mostPlanning, preview.shows.length], [[0, 1, 4], 1, 3]);
  assert.equal(statusText(elements), '3 pages → 2 sheet faces');
});

test('a failed opening over an open document stays in the status until the next action, though a plan asked for before it is answered later', async () => {
  const { elements, host, preview, pipeline } = page();
  host.sheets = 4;
  await pipeline.open(host.documentAt('a.pdf', 8));
  assert.equal(statusText(elements), '8 pages → 4 sheet faces');

  const finishPlanning = host.planned.shut();
  replaceSettings({ ...defaultSettings(), gutterPt: 12 });
  const planning = pipeline.regenerate();
  await pipeline.open(host.unreadable('notes.pdf'));
  assert.equal(statusText(elements), "Couldn't open that PDF: not a PDF");
  finishPlanning();
  await planning;
  await pipeline.settled();
  assert.deepEqual([statusText(elements), preview.shows], ["Couldn't open that PDF: not a PDF", ['a.pdf 4', 'a.pdf 4']]);

  await pipeline.regenerate();
  assert.equal(statusText(elements), '8 pages → 4 sheet faces');
  replaceSettings(defaultSettings());
});

test('Export made while the document it was asked for is replaced delivers nothing of the document before', async () => {
  const { host, pipeline, delivery } = page();
  await pipeline.open(host.documentAt('a.pdf'));
  const finishPlanning = host.planned.shut();
  const opening = pipeline.open(host.documentAt('b.pdf'));
  const exporting = delivery.exportOutput();
  await host.planned.reached();
  finishPlanning();
  await Promise.all([opening, exporting]);
  assert.deepEqual(host.saved, ['booklet#1(b.pdf) as b-booklet.pdf']);
  assert.deepEqual([host.violations, host.unfreed()], [[], ['b.pdf']]);
});

test('the preview gets the folded booklet of the settings the faces were planned with, and the hint about the fold follows them', async () => {
  const { elements, host, preview, pipeline } = page();
  const hint = () => [elements.get('fold-hint')?.hidden, elements.get('fold-hint')?.textContent];
  replaceSettings({ ...defaultSettings(), manualDuplex: true });

  await pipeline.open(host.documentAt('long.pdf', 84));
  assert.deepEqual([preview.book?.pages, preview.book?.faces[1].side, preview.book?.faces[1].sheet], [84, 'front', 2]);
  assert.deepEqual(hint(), [false, '21 sheets in one fold: saddle-stitching works best up to about 20. Choose signatures of 16 or 32 pages.']);

  replaceSettings({ ...defaultSettings(), signaturePages: 16 });
  await pipeline.regenerate();
  assert.deepEqual([preview.book?.pages, preview.book?.faces[1].side, hint()], [84, 'back', [true, '']]);

  replaceSettings({ ...defaultSettings(), format: 'nup' });
  await pipeline.regenerate();
  assert.deepEqual([preview.book, hint()], [null, [true, '']]);
  replaceSettings(defaultSettings());
});
