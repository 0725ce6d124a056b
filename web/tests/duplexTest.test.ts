import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DuplexTestDelivery } from '../src/duplexTest';
import { defaultSettings, replaceSettings } from '../src/settings';
import { WorkIndicator } from '../src/workIndicator';
import { FakeHost } from './fakeHost';
import { fakeElements, statusText } from './fakePage';

test('the duplex test sheet is made for the booklet settings on screen, printed where the host prints and saved elsewhere', async () => {
  const settings = { ...defaultSettings(), paper: 'a4', landscape: true, flipBacks: false };
  replaceSettings(settings);
  const cases: [boolean, string[], string[], string][] = [
    // canPrint, printed, saved, status
    [true, ['duplex-test#1 as duplex-test.pdf'], [], 'Sent to the system print dialog. Choose two-sided, flip on long edge.'],
    [false, [], ['duplex-test#1 as duplex-test.pdf'], 'Print duplex-test.pdf two-sided, flip on long edge.'],
  ];
  for (const [canPrint, printed, saved, status] of cases) {
    const elements = fakeElements();
    const host = new FakeHost();
    host.canPrint = canPrint;
    await new DuplexTestDelivery(host, new WorkIndicator()).deliver();
    assert.deepEqual([host.printed, host.saved, statusText(elements)], [printed, saved, status]);
    assert.deepEqual(host.testSheets, [{
      paper: 'a4', landscape: true, binding: 'left', signaturePages: 0, creepPt: 0, gutterPt: 0, flipBacks: false,
      manualDuplex: false, prependBlank: false, cropMarks: false, mirror: false, sourceBox: 'media', autoRotate: false,
    }]);
    assert.deepEqual([host.unfreed(), host.freedTwice(), host.violations], [[], [], []]);
  }
});

test('a second click while the sheet is under way makes no second sheet; a failure is reported', async () => {
  fakeElements();
  replaceSettings(defaultSettings());
  const host = new FakeHost();
  const delivery = new DuplexTestDelivery(host, new WorkIndicator());
  await Promise.all([delivery.deliver(), delivery.deliver()]);
  assert.equal(host.testSheets.length, 1);

  const elements = fakeElements();
  host.failing = 'duplex-test';
  await delivery.deliver();
  assert.equal(statusText(elements), 'Duplex test sheet failed: no such paper');
});
