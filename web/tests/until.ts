// Waits for `condition` while the page's work goes on, letting every callback queued run between
// two looks; fails, naming what never happened, once a thousand turns have brought nothing.
export async function until(condition: () => boolean, what: string): Promise<void> {
  for (let turn = 0; turn < 1000; turn++) {
    if (condition()) return;
    await new Promise((resolve) => setImmediate(resolve));
  }
  throw new Error(`${what} never happened`);
}
