import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DuplexTestDelivery } from '../src/duplexTest';
import { OutputDelivery } from '../src/exportPrint';
import { DocumentPipeline } from '../src/pipeline';
import { defaultSettings, replaceSettings } from '../src/settings';
import { fakeClock } from './fakeClock';
import { FakeHost, FakePreview } from './fakeHost';
import { fakeElements } from './fakePage';

test('long opening, planning, Export and the duplex test sheet show what is under way over the last sheet until it is done', async () => {
  const elements = fakeElements();
  const host = new FakeHost();
  const clock = fakeClock();
  const pipeline = new DocumentPipeline(host, new FakePreview(host), clock.timers);
  replaceSettings(defaultSettings());
  const shown = () => {
    const indicator = elements.get('work-indicator');
    return indicator?.classes.has('is-working') ? elements.get('work-text')?.textContent : null;
  };

  // Work that ends within 300 ms shows nothing.
  await pipeline.open(host.documentAt('quick.pdf'));
  clock.advance(300);
  assert.equal(shown(), null);

  const delivery = new OutputDelivery(host, pipeline);
  const duplexTest = new DuplexTestDelivery(host, pipeline.work);
  const cases: { name: string; start: () => Promise<void>; gate: 'planned' | 'imposing'; failing?: string; text: string }[] = [
    { name: 'opening', start: () => pipeline.open(host.documentAt('large.pdf')), gate: 'planned', text: 'Opening large.pdf…' },
    { name: 'planning', start: () => pipeline.regenerate(), gate: 'planned', text: 'Imposing…' },
    { name: 'exporting', start: () => delivery.exportOutput(), gate: 'imposing', text: 'Imposing…' },
    { name: 'the duplex test sheet', start: () => duplexTest.deliver(), gate: 'imposing', text: 'Imposing…' },
    { name: 'a failed plan', start: () => pipeline.regenerate(), gate: 'planned', failing: 'booklet', text: 'Imposing…' },
  ];
  for (const { name, start, gate, failing, text } of cases) {
    host.failing = failing ?? null;
    const finish = host[gate].shut();
    const working = start();
    await host[gate].reached();
    clock.advance(299);
    assert.equal(shown(), null, `${name} before 300 ms`);
    clock.advance(1);
    assert.equal(shown(), text, name);
    finish();
    await working;
    assert.deepEqual([shown(), elements.get('work-text')?.textContent], [null, ''], `${name} once the sheet is drawn`);
    assert.equal(clock.waiting(), 0, name);
  }
  host.failing = null;
});
