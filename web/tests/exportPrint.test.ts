import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OutputDelivery } from '../src/exportPrint';
import { DocumentPipeline } from '../src/pipeline';
import { defaultSettings, replaceSettings, type Settings } from '../src/settings';
import { fakeClock } from './fakeClock';
import { FakeHost, FakePreview } from './fakeHost';
import { fakeElements, statusText } from './fakePage';

const settle = () => new Promise((resolve) => setImmediate(resolve));

// A page with a.pdf open and imposed with the defaults.
async function openedPage() {
  const elements = fakeElements();
  const host = new FakeHost();
  const clock = fakeClock();
  const pipeline = new DocumentPipeline(host, new FakePreview(host), clock.timers);
  const delivery = new OutputDelivery(host, pipeline);
  replaceSettings(defaultSettings());
  await pipeline.open(host.documentAt('a.pdf'));
  // A settings change as the controls make it: a new regeneration after the debounce.
  const change = (changes: Partial<Settings>) => {
    replaceSettings({ ...defaultSettings(), ...changes });
    pipeline.scheduleRegeneration();
  };
  return { elements, host, clock, pipeline, delivery, change };
}

test('Export and Print right after a change wait for its regeneration and deliver its output, once per click while waiting', async () => {
  const page = await openedPage();
  page.change({ format: 'nup', cols: 3 });
  const exports = [page.delivery.exportOutput(), page.delivery.exportOutput()];
  const printing = page.delivery.printOutput();
  await settle();
  assert.deepEqual([page.host.saved, page.host.printed], [[], []]);

  page.clock.advance(200);
  await Promise.all([...exports, printing]);
  assert.deepEqual(page.host.saved, ['nup#2(a.pdf) as a-3x1.pdf']);
  assert.deepEqual(page.host.printed, ['nup#2(a.pdf) as a-3x1.pdf']);

  await page.delivery.exportOutput();
  assert.equal(page.host.saved.length, 2);
});

test('Export waits for a regeneration under way and for a document being opened', async () => {
  const page = await openedPage();
  const finishImposing = page.host.imposing.shut();
  page.change({ paper: 'a3' });
  page.clock.advance(200);
  const exporting = page.delivery.exportOutput();
  await settle();
  assert.deepEqual(page.host.saved, []);
  finishImposing();
  await exporting;
  assert.deepEqual(page.host.saved, ['booklet#2(a.pdf) as a-booklet.pdf']);

  const finishOpening = page.host.imposing.shut();
  const opening = page.pipeline.open(page.host.documentAt('b.pdf'));
  const exportingB = page.delivery.exportOutput();
  await settle();
  assert.equal(page.host.saved.length, 1);
  finishOpening();
  await Promise.all([opening, exportingB]);
  assert.deepEqual(page.host.saved.at(-1), 'booklet#3(b.pdf) as b-booklet.pdf');
});

test('after a failed regeneration Export and Print deliver nothing and say why', async () => {
  const page = await openedPage();
  page.host.failing = 'nup';
  page.change({ format: 'nup', cols: 0 });
  const exporting = page.delivery.exportOutput();
  page.clock.advance(200);
  await exporting;
  assert.equal(statusText(page.elements), 'Fix the settings first: nup failed');
  await page.delivery.printOutput();
  assert.deepEqual([page.host.saved, page.host.printed], [[], []]);
  assert.equal(statusText(page.elements), 'Fix the settings first: nup failed');

  page.host.failing = null;
  page.change({ format: 'nup', cols: 2 });
  page.clock.advance(200);
  await page.delivery.printOutput();
  assert.deepEqual(page.host.printed, ['nup#2(a.pdf) as a-2x1.pdf']);
  assert.equal(statusText(page.elements), 'Sent to the system print dialog.');
  assert.deepEqual(page.host.violations, []);
  replaceSettings(defaultSettings());
});
