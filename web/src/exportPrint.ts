// Delivering the current output: Export saves it where the user chooses, Print hands a copy to the
// system's print dialog. Both name the file after the document and the format, and hold the
// output until the host is done with it.
import type { EngineDocument, EngineHost } from './host';
import type { Lease } from './lease';
import { outputFileName } from './names';
import type { DocumentPipeline } from './pipeline';
import { currentSettings } from './settings';
import { reportFailure, setStatus } from './status';

export class OutputDelivery {
  constructor(
    private readonly host: EngineHost,
    private readonly pipeline: DocumentPipeline,
  ) {}

  outputFileName(): string {
    return outputFileName(this.pipeline.documentName, currentSettings());
  }

  exportOutput(): Promise<void> {
    return this.deliver('Export failed', async (output) => {
      const file = await this.host.saveOutput(output, this.outputFileName());
      if (file === null) return;
      setStatus(`Exported ${file}`);
      void this.host.notify('Booklet exported', `${file} is ready to print.`);
    });
  }

  printOutput(): Promise<void> {
    return this.deliver('Print failed', async (output) => {
      const sent = await this.host.printOutput(output, this.outputFileName());
      setStatus(sent ? 'Sent to the system print dialog. Choose two-sided, flip on short edge.' : 'Printing needs the desktop app.');
    });
  }

  // Runs `action` on the current output, if there is one, holding it until the action ends.
  private async deliver(failure: string, action: (output: EngineDocument) => Promise<void>): Promise<void> {
    const output: Lease<EngineDocument> | null = this.pipeline.holdOutput();
    if (output === null) return;
    try {
      await action(output.value);
    } catch (error) {
      reportFailure(failure, error);
    } finally {
      output.release();
    }
  }
}
