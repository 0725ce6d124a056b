// The duplex test sheet for the booklet settings on screen: handed to the system's print dialog,
// preset two-sided as the booklets print, where the host has one; else delivered as a file.
import type { EngineDocument, EngineHost } from './host';
import type { Lease } from './lease';
import { bookletOptions } from './options';
import { duplexTestStatus } from './printAdvice';
import { currentSettings, type Settings } from './settings';
import { reportFailure, setStatus } from './status';
import { IMPOSING_TEXT, type WorkIndicator } from './workIndicator';

export const DUPLEX_TEST_FILE = 'duplex-test.pdf';

export class DuplexTestDelivery {
  // A second click while the sheet is under way does nothing more.
  private busy = false;

  constructor(
    private readonly host: EngineHost,
    private readonly work: WorkIndicator,
  ) {}

  async deliver(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    const settings = currentSettings();
    try {
      const sheet = await this.made(settings);
      try {
        const route = await this.host.printOutput(sheet.value, DUPLEX_TEST_FILE);
        if (route === null) await this.host.saveOutput(sheet.value, DUPLEX_TEST_FILE);
        setStatus(duplexTestStatus(settings, route, DUPLEX_TEST_FILE));
      } finally {
        sheet.release();
      }
    } catch (error) {
      reportFailure('Duplex test sheet failed', error);
    } finally {
      this.busy = false;
    }
  }

  // Made under the work indicator.
  private async made(settings: Readonly<Settings>): Promise<Lease<EngineDocument>> {
    const work = this.work.begin(IMPOSING_TEXT);
    try {
      return await this.host.duplexTestSheet(bookletOptions(settings));
    } finally {
      work.end();
    }
  }
}
