import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OutputDelivery } from '../src/exportPrint';
import { DocumentPipeline } from '../src/pipeline';
import { defaultSettings, replaceSettings, type Settings } from '../src/settings';
import { fakeClock } from './fakeClock';
import { FakeHost, FakePreview } from './fakeHost';
import { fakeElements, statusText } from './fakePage';

// A page with a.pdf open and planned with the defaults.
async function openedPage() {
  const elements = fakeElements();
  const host = new FakeHost();
  const pipeline = new DocumentPipeline(host, new FakePreview(host), fakeClock().timers);
  const delivery = new OutputDelivery(host, pipeline);
  replaceSettings(defaultSettings());
  await pipeline.open(host.documentAt('a.pdf'));
  // A settings change as the controls make it: a plan at once.
  const change = (changes: Partial<Settings>) => {
    replaceSettings({ ...defaultSettings(), ...changes });
    return pipeline.regenerate();
  };
  return { elements, host, pipeline, delivery, change };
}

test('Export and Print right after a change wait for its plan, then make and deliver its output, once per click while waiting', async () => {
  const page = await openedPage();
  const finishPlanning = page.host.planned.shut();
  const changing = page.change({ format: 'nup', cols: 3 });
  const exports = [page.delivery.exportOutput(), page.delivery.exportOutput()];
  const printing = page.delivery.printOutput();
  await page.host.planned.reached();
  finishPlanning();
  await Promise.all([changing, ...exports, printing]);
  // Nothing was delivered while the plan was held.
  assert.equal(page.host.log[0], 'plans let through');
  assert.deepEqual(page.host.saved, ['nup#1(a.pdf) as a-3x1.pdf']);
  assert.deepEqual(page.host.printed, ['nup#2(a.pdf) as a-3x1.pdf']);

  await page.delivery.exportOutput();
  assert.deepEqual(page.host.saved.at(-1), 'nup#3(a.pdf) as a-3x1.pdf');
  assert.deepEqual([page.host.violations, page.host.unfreed(), page.host.freedTwice()], [[], ['a.pdf'], []]);
});

test('Export makes numbering before a booklet in two steps and waits for a document being opened', async () => {
  const page = await openedPage();
  await page.change({ chainNumbers: true });
  await page.delivery.exportOutput();
  assert.deepEqual(page.host.saved, ['booklet#2(numbers#1(a.pdf)) as a-booklet.pdf']);

  const finishPlanning = page.host.planned.shut();
  const opening = page.pipeline.open(page.host.documentAt('b.pdf'));
  const exportingB = page.delivery.exportOutput();
  await page.host.planned.reached();
  finishPlanning();
  await Promise.all([opening, exportingB]);
  assert.deepEqual(page.host.log, [
    'saved booklet#2(numbers#1(a.pdf)) as a-booklet.pdf',
    'plans let through',
    'saved booklet#4(numbers#3(b.pdf)) as b-booklet.pdf',
  ]);
  assert.deepEqual([page.host.violations, page.host.unfreed()], [[], ['b.pdf']]);
  replaceSettings(defaultSettings());
});

test('after a failed plan Export and Print make nothing and say why; an imposition failing at Export says so', async () => {
  const page = await openedPage();
  page.host.failing = 'nup';
  const changing = page.change({ format: 'nup', cols: 0 });
  await page.delivery.exportOutput();
  await changing;
  assert.equal(statusText(page.elements), 'Fix the settings first: nup failed');
  await page.delivery.printOutput();
  assert.deepEqual([page.host.saved, page.host.printed, page.host.documents.size], [[], [], 1]);
  assert.equal(statusText(page.elements), 'Fix the settings first: nup failed');

  page.host.failing = null;
  await page.change({ format: 'nup', cols: 2 });
  await page.delivery.printOutput();
  assert.deepEqual(page.host.printed, ['nup#1(a.pdf) as a-2x1.pdf']);
  assert.equal(statusText(page.elements), 'Sent to the system print dialog.');

  const finishImposing = page.host.imposing.shut();
  const exporting = page.delivery.exportOutput();
  await page.host.imposing.reached();
  page.host.failing = 'nup';
  finishImposing();
  await exporting;
  assert.equal(statusText(page.elements), 'Export failed: nup failed');
  assert.deepEqual(page.host.violations, []);
  replaceSettings(defaultSettings());
});

test('Print says where the file went: the print dialog, or the PDF application where no printer could take it', async () => {
  const page = await openedPage();
  const cases: ['dialog' | 'application', Partial<Settings>, string][] = [
    ['dialog', {}, 'Sent to the system print dialog. Choose two-sided, flip on short edge.'],
    ['application', {}, 'Opened a-booklet.pdf in your PDF application: print it two-sided there, flipping on the short edge.'],
    ['application', { format: 'nup', cols: 2 }, 'Opened a-2x1.pdf in your PDF application: print it there.'],
  ];
  for (const [route, changes, status] of cases) {
    page.host.printRoute = route;
    await page.change(changes);
    await page.delivery.printOutput();
    assert.equal(statusText(page.elements), status, `${route} ${JSON.stringify(changes)}`);
  }
  assert.deepEqual(page.host.violations, []);
  replaceSettings(defaultSettings());
});
