// Work that follows the settings: one run at a time, at once. Requests while a run is under way
// only mark it to run again, so that however many come, one more run follows, with the latest
// settings.

export interface Timers {
  set(callback: () => void, delayMs: number): unknown;
  clear(timer: unknown): void;
}

export const browserTimers: Timers = {
  set: (callback, delayMs) => setTimeout(callback, delayMs),
  clear: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

export interface Coalescing {
  // Runs now, or marks a run to follow the one under way. Resolves when this call's part is done.
  run(): Promise<void>;
  // Whether no run is under way or to follow.
  isIdle(): boolean;
  // Resolves once it is idle.
  idle(): Promise<void>;
}

// `ready` says whether there is anything to run for; `job` reports its own failures.
export function coalescing(job: () => Promise<void>, ready: () => boolean): Coalescing {
  let busy = false;
  let pending = false;
  let waiters: (() => void)[] = [];

  const isIdle = () => !busy && !pending;

  function wakeWaiters(): void {
    const woken = waiters;
    waiters = [];
    for (const wake of woken) wake();
  }

  async function run(): Promise<void> {
    if (busy) {
      pending = true;
      return;
    }
    busy = true;
    try {
      do {
        pending = false;
        if (ready()) await job();
      } while (pending);
    } finally {
      busy = false;
      pending = false;
      wakeWaiters();
    }
  }

  return {
    run,
    isIdle,
    idle: () => (isIdle() ? Promise.resolve() : new Promise((resolve) => waiters.push(resolve))),
  };
}
