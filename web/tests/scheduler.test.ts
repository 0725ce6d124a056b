import assert from 'node:assert/strict';
import { test } from 'node:test';
import { singleFlight } from '../src/scheduler';
import { fakeClock } from './fakeClock';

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

test('requests within the debounce give one run, 200 ms after the last', async () => {
  const clock = fakeClock();
  const work = controlledJob();
  const flight = singleFlight(work.job, () => true, 200, clock.timers);
  flight.schedule();
  clock.advance(150);
  flight.schedule();
  clock.advance(150);
  flight.schedule();
  clock.advance(199);
  assert.equal(work.runs(), 0);
  clock.advance(1);
  assert.equal(work.runs(), 1);
});

test('a run started at once stands for a request still waiting for its delay', async () => {
  const clock = fakeClock();
  const work = controlledJob();
  const flight = singleFlight(work.job, () => true, 200, clock.timers);
  flight.schedule();
  const run = flight.run();
  assert.equal(clock.waiting(), 0);
  work.finish();
  await run;
  clock.advance(200);
  assert.equal(work.runs(), 1);
  assert.equal(flight.isIdle(), true);
});

test('requests during a run give exactly one more, 200 ms after it ends', async () => {
  const clock = fakeClock();
  const work = controlledJob();
  const flight = singleFlight(work.job, () => true, 200, clock.timers);
  const first = flight.run();
  for (let i = 0; i < 3; i++) {
    flight.schedule();
    clock.advance(200);
  }
  await flight.run();
  assert.equal(work.runs(), 1);
  assert.equal(clock.waiting(), 0);

  work.finish();
  await first;
  assert.equal(clock.waiting(), 1);
  clock.advance(199);
  assert.equal(work.runs(), 1);
  clock.advance(1);
  assert.equal(work.runs(), 2);
  work.finish();
  await settle();
  assert.equal(clock.waiting(), 0);
});

test('a failed run still ends the flight and schedules the pending one', async () => {
  const clock = fakeClock();
  let runs = 0;
  const flight = singleFlight(async () => {
    runs++;
    if (runs === 1) {
      void flight.run();
      throw new Error('engine gone');
    }
  }, () => true, 200, clock.timers);
  await assert.rejects(flight.run(), { message: 'engine gone' });
  clock.advance(200);
  assert.equal(runs, 2);
});

test('nothing runs while there is nothing to run for', async () => {
  const clock = fakeClock();
  const work = controlledJob();
  const flight = singleFlight(work.job, () => false, 200, clock.timers);
  flight.schedule();
  clock.advance(200);
  await flight.run();
  assert.equal(work.runs(), 0);
});

test('idle waits for the debounce, the run and its follow-up', async () => {
  const clock = fakeClock();
  const work = controlledJob();
  const flight = singleFlight(work.job, () => true, 200, clock.timers);
  let idled = 0;
  const watch = () => void flight.idle().then(() => idled++);
  assert.equal(flight.isIdle(), true);
  flight.schedule();
  watch();
  clock.advance(200);
  flight.schedule();
  await settle();
  assert.equal(idled, 0);

  work.finish();
  await settle();
  clock.advance(200);
  await settle();
  assert.deepEqual([work.runs(), idled, flight.isIdle()], [2, 0, false]);
  work.finish();
  await settle();
  assert.deepEqual([idled, flight.isIdle()], [1, true]);
});
