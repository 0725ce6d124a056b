import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BrowserHost, documentFromFile } from '../src/browserHost';
import { OutputDelivery } from '../src/exportPrint';
import { HostCommandError } from '../src/host';
import { engineSteps } from '../src/options';
import { DocumentPipeline, imposeDocument, openedDocumentText, sheetFacesText } from '../src/pipeline';
import { currentSettings, defaultSettings, replaceSettings } from '../src/settings';
import { fakeClock } from './fakeClock';
import { FacingHost, FakeHost, FakePreview, NamedDocument } from './fakeHost';
import { fakeElements, statusText } from './fakePage';

const settle = () => new Promise((resolve) => setImmediate(resolve));

test('status texts name pages and sheet faces', () => {
  assert.equal(sheetFacesText(6, 4), '6 pages → 4 sheet faces');
  assert.equal(sheetFacesText(1, 1), '1 pages → 1 sheet face');
  assert.equal(openedDocumentText('story.pdf', new NamedDocument('story', 6)), 'story.pdf — 6 pages');
  assert.equal(openedDocumentText('report.pdf', new NamedDocument('report', 12, true)), 'report.pdf — 12 pages (mixed page sizes)');
});

// The local server as a stub: keeps every opened document as 3 pages under the handles h1, h2, …
// except those that `drop` names (before or after they are given), and imposes by naming the
// layout.
function stubServer(answer: (layout: string | null, body: string) => Response) {
  const requests: { url: string; body: string }[] = [];
  const kept = new Map<string, string>();
  const dropped = new Set<string>();
  let opened = 0;
  globalThis.fetch = (async (url: string, init: { body?: Uint8Array | Blob }) => {
    const body = init.body instanceof Blob ? await init.body.text() : new TextDecoder().decode(init.body);
    requests.push({ url, body });
    const query = new URL(url, 'http://page/').searchParams;
    const handle = query.get('handle');
    if (url === '/api/open') {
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

  const output = await imposeDocument(host, await browserSource(), engineSteps(currentSettings()));

  const preview = output.value.previewSource();
  assert.equal('data' in preview && new TextDecoder().decode(preview.data), 'mini(numbers(source))');
  assert.deepEqual(requests.map(described), [
    ['/api/open', null, null, 'source'],
    ['/api/impose', 'h1', 'numbers', ''],
    ['/api/impose', null, 'mini', 'numbers(source)'],
  ]);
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
  const output = await host.impose(source.value, { layout: 'nup', options: {} });
  const preview = output.value.previewSource();
  assert.equal('data' in preview && new TextDecoder().decode(preview.data), 'nup(source)');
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

test('the browser host takes one sheet face by handle with its count from the headers, sending a dropped source again', async () => {
  const cases = [
    { whole: 'false', made: 2, expected: { sheets: 4, sheet: 2, page: 1 } },
    { whole: 'true', made: 3, expected: { sheets: 3, sheet: 3, page: 3 } },
  ];
  for (const { whole, made, expected } of cases) {
    const headers = { 'Plicora-Sheets': String(expected.sheets), 'Plicora-Sheet': String(made), 'Plicora-Whole': whole };
    const server = stubServer((layout, body) => new Response(`${layout}(${body})`, { status: 200, headers }));
    server.drop('h1');
    const face = await new BrowserHost().imposeSheet(await browserSource(), { layout: 'nup', options: { cols: 2 } }, 2);
    const preview = face.lease.value.previewSource();
    assert.equal('data' in preview && new TextDecoder().decode(preview.data), 'nup(source)');
    assert.deepEqual({ sheets: face.sheets, sheet: face.sheet, page: face.page }, expected);
    assert.deepEqual(server.requests.map(described), [
      ['/api/open', null, null, 'source'],
      ['/api/impose-sheet', 'h1', 'nup', ''],
      ['/api/open', null, null, 'source'],
      ['/api/impose-sheet', 'h2', 'nup', ''],
    ]);
    const query = new URL(server.requests[3].url, 'http://page/').searchParams;
    assert.deepEqual([query.get('sheet'), JSON.parse(query.get('options') ?? '')], ['2', { cols: 2 }]);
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

test('every output is released once nothing holds it, and none while the preview, an export or a generation holds it', async () => {
  const elements = fakeElements();
  const host = new FakeHost();
  const preview = new FakePreview(host);
  const clock = fakeClock();
  const pipeline = new DocumentPipeline(host, preview, clock.timers);
  const delivery = new OutputDelivery(host, pipeline);
  replaceSettings(defaultSettings());

  await pipeline.open(host.documentAt('a.pdf'));
  assert.deepEqual([preview.shown, statusText(elements)], ['booklet#1(a.pdf)', '3 pages → 2 sheet faces']);

  // An export holds its output while a regeneration with numbering replaces it.
  const finishSaving = host.saving.shut();
  const exporting = delivery.exportOutput();
  replaceSettings({ ...defaultSettings(), chainNumbers: true });
  await pipeline.regenerate();
  assert.equal(preview.shown, 'booklet#3(numbers#2(a.pdf))');
  assert.deepEqual(host.unfreed(), ['a.pdf', 'booklet#1(a.pdf)', 'booklet#3(numbers#2(a.pdf))']);
  finishSaving();
  await exporting;
  assert.deepEqual(host.saved, ['booklet#1(a.pdf) as a-booklet.pdf']);

  // A failed second step releases the numbered copy; a failed preview keeps showing the last one.
  host.failing = 'booklet';
  await pipeline.regenerate();
  host.failing = null;
  preview.failing = true;
  await pipeline.regenerate();
  preview.failing = false;
  preview.read();
  assert.deepEqual(host.unfreed(), ['a.pdf', 'booklet#3(numbers#2(a.pdf))', 'booklet#6(numbers#5(a.pdf))']);

  // Another document opened while a generation runs on the first: the generation keeps its source.
  const finishImposing = host.imposing.shut();
  const generating = pipeline.regenerate();
  const opening = pipeline.open(host.documentAt('b.pdf'));
  await settle();
  assert.ok(host.unfreed().includes('a.pdf'));
  finishImposing();
  await Promise.all([generating, opening]);
  // The opening asked for a generation while one ran: it follows after the debounce.
  clock.advance(200);
  await settle();
  preview.read();

  assert.deepEqual(host.violations, []);
  assert.deepEqual(host.freedTwice(), []);
  assert.deepEqual(host.unfreed(), ['b.pdf', 'booklet#10(numbers#9(b.pdf))']);
  replaceSettings(defaultSettings());
});

test('a host that makes one face alone shows it first with the side it is printed on, makes faces for paging until the whole output comes, and the folded view waits for the whole', async () => {
  const elements = fakeElements();
  const host = new FacingHost();
  const preview = new FakePreview(host);
  const pipeline = new DocumentPipeline(host, preview, fakeClock().timers);
  const delivery = new OutputDelivery(host, pipeline);
  const regenerateWhole = async () => {
    await pipeline.regenerate();
    await pipeline.settled();
  };
  replaceSettings(defaultSettings());

  const finishWhole = host.imposing.shut();
  assert.equal(pipeline.showsSheet, false);
  const opening = pipeline.open(host.documentAt('a.pdf', 16));
  // The renderer loads while the document is read.
  assert.deepEqual([preview.prepared, preview.loads], [1, []]);
  await settle();
  // The face alone comes with the folded booklet that names its side; the stage counts as showing
  // a sheet, so resizing the window redraws it.
  assert.deepEqual(
    [preview.shown, statusText(elements), pipeline.hasOutput, pipeline.showsSheet, preview.book?.pages],
    ['booklet-face1#1(a.pdf)', '16 pages → 4 sheet faces', false, true, 16],
  );

  preview.sheet = 3;
  await pipeline.showCurrentSheet();
  assert.equal(preview.book?.pages, 16);
  const exporting = delivery.exportOutput();
  finishWhole();
  await Promise.all([opening, exporting]);
  assert.deepEqual(host.saved, ['booklet#3(a.pdf) as a-booklet.pdf']);
  preview.sheet = 2;
  await pipeline.showCurrentSheet();

  replaceSettings({ ...defaultSettings(), chainNumbers: true });
  await regenerateWhole();
  preview.foldedChosen = true;
  await regenerateWhole();
  replaceSettings({ ...defaultSettings(), format: 'nup' });
  await regenerateWhole();
  preview.read();

  assert.deepEqual(preview.loads, [
    'booklet-face1#1(a.pdf) as 1 of 4',
    'booklet-face3#2(a.pdf) as 3 of 4',
    'booklet#3(a.pdf)',
    'booklet-face2#5(numbers#4(a.pdf)) as 2 of 4',
    'booklet#6(numbers#4(a.pdf))',
    'booklet#8(numbers#7(a.pdf))',
    'nup-face2#9(a.pdf) as 2 of 4',
    'nup#10(a.pdf)',
  ]);
  assert.deepEqual(host.violations, []);
  assert.deepEqual(host.freedTwice(), []);
  assert.deepEqual(host.unfreed(), ['a.pdf', 'nup#10(a.pdf)']);
  replaceSettings(defaultSettings());
});

test('a regeneration asked for while the whole output is made behind a face takes over: that output is stopped and released unseen, and Export waits for the newest', async () => {
  fakeElements();
  const host = new FacingHost();
  const preview = new FakePreview(host);
  const pipeline = new DocumentPipeline(host, preview, fakeClock().timers);
  const delivery = new OutputDelivery(host, pipeline);
  replaceSettings(defaultSettings());

  const finishFirst = host.imposing.shut();
  await pipeline.open(host.documentAt('a.pdf', 16));
  const finishSecond = host.imposing.shut();
  replaceSettings({ ...defaultSettings(), format: 'nup' });
  await pipeline.regenerate();
  assert.deepEqual(host.stopped, ['booklet(a.pdf)']);
  const exporting = delivery.exportOutput();
  finishFirst();
  await settle();
  assert.equal(pipeline.hasOutput, false);
  finishSecond();
  await exporting;
  preview.read();

  // The booklet made behind the first face (booklet#3) is never shown.
  assert.deepEqual(preview.loads, ['booklet-face1#1(a.pdf) as 1 of 4', 'nup-face1#2(a.pdf) as 1 of 4', 'nup#4(a.pdf)']);
  assert.deepEqual(host.saved, ['nup#4(a.pdf) as a-2x1.pdf']);
  assert.deepEqual(host.stopped, ['booklet(a.pdf)']);
  assert.deepEqual(host.violations, []);
  assert.deepEqual(host.freedTwice(), []);
  assert.deepEqual(host.unfreed(), ['a.pdf', 'nup#4(a.pdf)']);
  replaceSettings(defaultSettings());
});

test('the preview gets the folded booklet of the settings an output was made with, and the hint about the fold follows them', async () => {
  const elements = fakeElements();
  const host = new FakeHost();
  const preview = new FakePreview(host);
  const pipeline = new DocumentPipeline(host, preview, fakeClock().timers);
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
