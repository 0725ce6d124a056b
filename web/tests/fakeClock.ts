// Timers that fire only when a test moves the clock.
import type { Timers } from '../src/scheduler';

export function fakeClock() {
  let now = 0;
  let nextId = 1;
  const due = new Map<number, { at: number; callback: () => void }>();
  const timers: Timers = {
    set(callback, delayMs) {
      due.set(nextId, { at: now + delayMs, callback });
      return nextId++;
    },
    clear(timer) {
      due.delete(timer as number);
    },
  };
  function advance(ms: number): void {
    now += ms;
    for (const [id, entry] of [...due].sort((a, b) => a[1].at - b[1].at)) {
      if (entry.at > now) continue;
      due.delete(id);
      entry.callback();
    }
  }
  return { timers, advance, waiting: () => due.size };
}
