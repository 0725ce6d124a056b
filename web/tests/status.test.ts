import assert from 'node:assert/strict';
import { test } from 'node:test';
import { reportFailure, setStatus } from '../src/status';
import { fakeElements } from './fakePage';

const speaking = { log: console.log, error: console.error };

test('a failure is marked and announced at once; the next message looks and sounds normal again', () => {
  const elements = fakeElements();
  const look = () => {
    const field = elements.get('status-info');
    return [field?.textContent, field?.attributes.get('role'), field?.attributes.get('aria-live'), field?.classes.has('is-error')];
  };
  const steps: [() => void, unknown[]][] = [
    [() => setStatus('6 pages → 4 sheet faces'), ['6 pages → 4 sheet faces', 'status', 'polite', false]],
    [() => reportFailure('Export failed', new Error('disk full')), ['Export failed: disk full', 'alert', 'assertive', true]],
    [() => reportFailure('Print failed', 'no printer'), ['Print failed: no printer', 'alert', 'assertive', true]],
    [() => setStatus('Exported story-booklet.pdf'), ['Exported story-booklet.pdf', 'status', 'polite', false]],
  ];
  for (const [step, expected] of steps) {
    step();
    assert.deepEqual(look(), expected);
  }
});

test('the console speaks again once a test with a fake page has ended', () => {
  assert.equal(console.log, speaking.log);
  assert.equal(console.error, speaking.error);
});
