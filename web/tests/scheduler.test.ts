import assert from 'node:assert/strict';
import { test } from 'node:test';
import { coalescing } from '../src/scheduler';

// A job that stays running until the test lets it finish.
function controlledJob() {
  let runs = 0;
  let finish: () => void = () => undefined;
  const job = () => {
    runs++;
    return new Promise<void>((resolve) => {
      finish = resolve;
    });
  };
  return { job, runs: () => runs, finish: () => finish() };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test('a request runs at once; requests during a run give exactly one more, at once after it ends', async () => {
  const work = controlledJob();
  const flight = coalescing(work.job, () => true);
  const first = flight.run();
  assert.equal(work.runs(), 1);
  for (let i = 0; i < 3; i++) await flight.run();
  assert.equal(work.runs(), 1);

  work.finish();
  await settle();
  assert.equal(work.runs(), 2);
  work.finish();
  await first;
  assert.deepEqual([work.runs(), flight.isIdle()], [2, true]);
});

test('nothing runs while there is nothing to run for', async () => {
  const work = controlledJob();
  const flight = coalescing(work.job, () => false);
  await flight.run();
  assert.deepEqual([work.runs(), flight.isIdle()], [0, true]);
});

test('idle waits for the run and its follow-up', async () => {
  const work = controlledJob();
  const flight = coalescing(work.job, () => true);
  let idled = 0;
  assert.equal(flight.isIdle(), true);
  void flight.run();
  void flight.idle().then(() => idled++);
  void flight.run();
  work.finish();
  await settle();
  assert.deepEqual([work.runs(), idled, flight.isIdle()], [2, 0, false]);
  work.finish();
  await settle();
  assert.deepEqual([idled, flight.isIdle()], [1, true]);
});

test('a failed run ends the flight; the next request runs', async () => {
  let runs = 0;
  const flight = coalescing(async () => {
    runs++;
    if (runs === 1) throw new Error('engine gone');
  }, () => true);
  await assert.rejects(flight.run(), { message: 'engine gone' });
  assert.equal(flight.isIdle(), true);
  await flight.run();
  assert.equal(runs, 2);
});
