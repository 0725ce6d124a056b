// The quiet sign on the stage that long work is under way: once opening or imposing has taken
// longer than a moment, a spinner and what is being done lie over the last sheet drawn, until the
// new sheet is drawn. The text sits in a polite live region, so that a screen reader mentions it
// when it is idle and focus stays where it is.
import { ui } from './elements';
import { browserTimers, type Timers } from './scheduler';

export const WORK_SHOWN_AFTER_MS = 300;

export function openingText(name: string): string {
  return `Opening ${name}…`;
}

export const IMPOSING_TEXT = 'Imposing…';

// One piece of work that the stage may show; `end` is called once when it is over.
export interface Work {
  end(): void;
}

interface Entry {
  text: string;
}

export class WorkIndicator {
  // Work under way, oldest first; the oldest one names what is shown.
  private readonly underWay: Entry[] = [];
  private timer: unknown = undefined;

  constructor(private readonly timers: Timers = browserTimers) {}

  // Starts a piece of work; the stage shows it once it has lasted `WORK_SHOWN_AFTER_MS`, unless
  // older work is already named there.
  begin(text: string): Work {
    const entry = { text };
    this.underWay.push(entry);
    if (this.underWay.length === 1) this.timer = this.timers.set(() => this.show(), WORK_SHOWN_AFTER_MS);
    let ended = false;
    return {
      end: () => {
        if (ended) return;
        ended = true;
        this.finish(entry);
      },
    };
  }

  private finish(entry: Entry): void {
    this.underWay.splice(this.underWay.indexOf(entry), 1);
    if (this.underWay.length > 0) {
      if (this.timer === undefined) this.show();
      return;
    }
    if (this.timer !== undefined) this.timers.clear(this.timer);
    this.timer = undefined;
    ui.workIndicator.classList.toggle('is-working', false);
    ui.workText.textContent = '';
  }

  private show(): void {
    this.timer = undefined;
    ui.workIndicator.classList.toggle('is-working', true);
    ui.workText.textContent = this.underWay[0].text;
  }
}
