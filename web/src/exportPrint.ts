// Delivering the output: Export saves it where the user chooses, Print hands a copy to the
// system's print dialog, or to the PDF application where no printer can take it. Both act on the
// settings on screen: they wait for the opening and the plan under way, refuse when the latest
// plan failed, and only then have the whole output made, name the file after it and hold it until
// the host is done with it.
import type { EngineHost } from './host';
import type { DocumentPipeline, MadeOutput } from './pipeline';
import { printedStatus } from './printAdvice';
import { reportFailure, setStatus } from './status';

type Action = 'Export' | 'Print';

export class OutputDelivery {
  // The actions waiting or under way: a second click on one does nothing more.
  private readonly acting = new Set<Action>();

  constructor(
    private readonly host: EngineHost,
    private readonly pipeline: DocumentPipeline,
  ) {}

  exportOutput(): Promise<void> {
    return this.deliver('Export', async (output) => {
      const file = await this.host.saveOutput(output.lease.value, output.fileName);
      if (file === null) return;
      setStatus(`Exported ${file}`);
      void this.host.notify('PDF exported', `${file} is ready to print.`);
    });
  }

  printOutput(): Promise<void> {
    return this.deliver('Print', async (output) => {
      const route = await this.host.printOutput(output.lease.value, output.fileName);
      setStatus(route === null ? 'Printing needs the desktop app.' : printedStatus(output.settings, route, output.fileName));
    });
  }

  private async deliver(action: Action, deliverOutput: (output: MadeOutput) => Promise<void>): Promise<void> {
    if (this.acting.has(action)) return;
    this.acting.add(action);
    try {
      await this.pipeline.settled();
      await this.deliverLatest(action, deliverOutput);
    } finally {
      this.acting.delete(action);
    }
  }

  private async deliverLatest(action: Action, deliverOutput: (output: MadeOutput) => Promise<void>): Promise<void> {
    const failure = this.pipeline.latestFailure;
    if (failure !== null) {
      reportFailure('Fix the settings first', failure.reason);
      return;
    }
    let output: MadeOutput | null = null;
    try {
      output = await this.pipeline.makeOutput();
      if (output !== null) await deliverOutput(output);
    } catch (error) {
      reportFailure(`${action} failed`, error);
    } finally {
      output?.lease.release();
    }
  }
}
