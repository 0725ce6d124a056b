// What the page needs from the program that runs the engine for it. The desktop program and the
// local server of `plicora --serve` differ in where documents live, how outputs are saved and
// printed and how files arrive; each is one implementation of `EngineHost`, and no other part of
// the page asks where it runs.
import type { PreviewSource } from './documentReading';
import type { FacePlan } from './facePlan';
import type { Lease } from './lease';
import type { EngineStep } from './options';

// A source document or an output as the host keeps it.
export interface EngineDocument {
  // A source's pages; 0 for an output, which is never counted.
  readonly pages: number;
  // Whether a source's pages are not all of one size; false for an output.
  readonly mixedSizes: boolean;
  // What the preview's renderer opens to draw an opened document's pages.
  previewSource(): PreviewSource;
}

// A document the user picked, not read yet: `load` reads and counts it.
export interface DocumentChoice {
  name: string;
  // Where it lies on this computer, when the host knows.
  path: string | null;
  load(): Promise<Lease<EngineDocument>>;
}

// Where documents that arrive on their own (start-up, a later start, a drop) are handed.
export interface DocumentReceiver {
  open(choice: DocumentChoice): Promise<void>;
  // Whether something is being dragged over the window.
  showDropping(dropping: boolean): void;
}

export type ProgressState = 'indeterminate' | 'none';

// Where a printed output went: the system's print dialog, or the PDF application, to be printed
// there.
export type PrintRoute = 'dialog' | 'application';

export interface EngineHost {
  // Whether `documentAt` can open a document by its path, as the recent files need.
  readonly opensPaths: boolean;
  // The document at `path`.
  documentAt(path: string): DocumentChoice;
  // Asks the user for a document; null when none was chosen.
  chooseDocument(): Promise<DocumentChoice | null>;
  // Runs one engine step on `source`; the output is the caller's to release.
  impose(source: EngineDocument, step: EngineStep): Promise<Lease<EngineDocument>>;
  // What `steps`, run one on the output of the one before, would put on the faces `sheets`
  // (counted from 1; every face when absent) of an opened document, described by the engine
  // without making a PDF; fails with the engine's message as `impose` would.
  plan(source: EngineDocument, steps: readonly EngineStep[], sheets?: readonly number[]): Promise<FacePlan>;
  // Saves `output` under a name the user may change from `fileName`; answers the name of the
  // file written for the status, or null when there is nothing to report.
  saveOutput(output: EngineDocument, fileName: string): Promise<string | null>;
  // Hands a copy of `output` named `fileName` to the system's print dialog, or to the PDF
  // application where no printer can take it; answers which, or null where the host cannot print.
  printOutput(output: EngineDocument, fileName: string): Promise<PrintRoute | null>;
  // The duplex test sheet for the booklet's option record, kept as an output: the caller's to
  // release.
  duplexTestSheet(options: Record<string, unknown>): Promise<Lease<EngineDocument>>;
  // Adds an opened document to the desktop's recent documents.
  rememberRecent(path: string): void;
  setProgress(state: ProgressState): void;
  // A system notification when the program may show one; every failure is silent.
  notify(title: string, body: string): Promise<void>;
  // Starts delivering the documents that arrive on their own; resolves once those of the
  // program's start are handled.
  start(receiver: DocumentReceiver): Promise<void>;
  // Offers a newer version of the program, once, where the host can install one.
  offerUpdates(): void;
  // Ends the program where it has a window of its own; a browser's tab stays.
  quit(): void;
}

// A failure reported by the host for one of its commands; the message is the text the user reads.
export class HostCommandError extends Error {
  constructor(
    readonly command: string,
    message: string,
  ) {
    super(message);
    this.name = 'HostCommandError';
  }
}
