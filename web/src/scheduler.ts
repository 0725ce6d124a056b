// Regenerations run one at a time behind a debounce. Requests during the debounce restart it;
// requests while a run is under way only mark it pending, and its end schedules exactly one more.

export interface Timers {
  set(callback: () => void, delayMs: number): unknown;
  clear(timer: unknown): void;
}

export const browserTimers: Timers = {
  set: (callback, delayMs) => setTimeout(callback, delayMs),
  clear: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

export interface SingleFlight {
  // Asks for a run `delayMs` from now, replacing an earlier request that has not started.
  schedule(): void;
  // Runs now, or marks a follow-up when a run is under way. Resolves when this call's part is done.
  run(): Promise<void>;
  // Whether no run is asked for, under way or to follow.
  isIdle(): boolean;
  // Resolves once it is idle.
  idle(): Promise<void>;
}

// `ready` says whether there is anything to run for; `job` reports its own failures.
export function singleFlight(
  job: () => Promise<void>,
  ready: () => boolean,
  delayMs: number,
  timers: Timers = browserTimers,
): SingleFlight {
  let timer: unknown;
  let busy = false;
  let pending = false;
  let waiters: (() => void)[] = [];

  const isIdle = () => timer === undefined && !busy && !pending;

  function wakeWaitersWhenIdle(): void {
    if (!isIdle()) return;
    const woken = waiters;
    waiters = [];
    for (const wake of woken) wake();
  }

  function idle(): Promise<void> {
    return isIdle() ? Promise.resolve() : new Promise((resolve) => waiters.push(resolve));
  }

  function schedule(): void {
    if (timer !== undefined) timers.clear(timer);
    timer = timers.set(() => {
      timer = undefined;
      void run();
    }, delayMs);
  }

  async function run(): Promise<void> {
    if (!ready()) {
      wakeWaitersWhenIdle();
      return;
    }
    if (busy) {
      pending = true;
      return;
    }
    busy = true;
    // A run asked for earlier and not started yet would do what this one does.
    if (timer !== undefined) timers.clear(timer);
    timer = undefined;
    try {
      await job();
    } finally {
      busy = false;
      if (pending) {
        pending = false;
        schedule();
      }
      wakeWaitersWhenIdle();
    }
  }

  return { schedule, run, isIdle, idle };
}
