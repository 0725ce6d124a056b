// The duplex test sheet for the booklet settings on screen: handed to the system's print dialog,
// preset two-sided as the booklets print, where the host has one; else delivered as a file.
import type { EngineHost } from './host';
import { bookletOptions } from './options';
import { duplexTestStatus } from './printAdvice';
import { currentSettings } from './settings';
import { reportFailure, setStatus } from './status';

export const DUPLEX_TEST_FILE = 'duplex-test.pdf';

export class DuplexTestDelivery {
  // A second click while the sheet is under way does nothing more.
  private busy = false;

  constructor(private readonly host: EngineHost) {}

  async deliver(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    const settings = currentSettings();
    try {
      const sheet = await this.host.duplexTestSheet(bookletOptions(settings));
      try {
        const printed = await this.host.printOutput(sheet.value, DUPLEX_TEST_FILE);
        if (!printed) await this.host.saveOutput(sheet.value, DUPLEX_TEST_FILE);
        setStatus(duplexTestStatus(settings, printed, DUPLEX_TEST_FILE));
      } finally {
        sheet.release();
      }
    } catch (error) {
      reportFailure('Duplex test sheet failed', error);
    } finally {
      this.busy = false;
    }
  }
}
