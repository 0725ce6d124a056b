// The local server of `plicora --serve` as the page's host: the server keeps an opened document
// under a handle, describes its sheet faces and imposes it by that handle, the page keeps the
// outputs' bytes (and the document's file, for the preview's renderer and to send again should
// the server have dropped it), Export is a download, and files come from the file chooser or a
// drop on the window. There is no printing, no recent-documents list of the desktop and no update.
import type { PreviewSource } from './documentReading';
import { facePlanOf, type FacePlan } from './facePlan';
import { HostCommandError, type DocumentChoice, type DocumentReceiver, type EngineDocument, type EngineHost } from './host';
import { Lease } from './lease';
import { hasPdfExtension, lastPathComponent } from './names';
import type { EngineStep } from './options';

const DOWNLOAD_LINK_LIFETIME_MS = 10000;

// An output: the preview never opens one.
class BytesDocument implements EngineDocument {
  readonly pages = 0;
  readonly mixedSizes = false;

  constructor(readonly bytes: Uint8Array<ArrayBuffer>) {}

  previewSource(): PreviewSource {
    throw new Error('the preview draws the opened document, not outputs');
  }
}

// A document this host made; the page never mixes the documents of two hosts.
function bytesOf(document: EngineDocument): Uint8Array<ArrayBuffer> {
  if (!(document instanceof BytesDocument)) throw new Error('the local server does not have this document');
  return document.bytes;
}

// The page's bytes need no freeing.
function leased(document: BytesDocument): Lease<EngineDocument> {
  return Lease.of<EngineDocument>(document, () => undefined);
}

// The server's answer for a handle it no longer keeps.
const DOCUMENT_GONE = 410;

// An opened document, which the server keeps under `handle`. The page keeps the file as the
// browser has it (on disk, for a chosen file) instead of reading it into memory; the browser
// uploads it straight from there.
class KeptDocument implements EngineDocument {
  constructor(
    readonly file: File,
    public handle: string,
    readonly pages: number,
    readonly mixedSizes: boolean,
  ) {}

  previewSource(): PreviewSource {
    return { file: this.file };
  }
}

type Body = Uint8Array<ArrayBuffer> | Blob | string;

// A text body is JSON; any other is a PDF.
function send(command: string, query: string, body?: Body): Promise<Response> {
  const type = typeof body === 'string' ? 'application/json' : 'application/pdf';
  return fetch(`/api/${command}${query}`, { method: 'POST', body, headers: { 'Content-Type': type } });
}

// A failure carries the server's message.
async function checked(command: string, response: Response): Promise<Response> {
  if (!response.ok) throw new HostCommandError(command, (await response.text()) || `${response.status} ${response.statusText}`);
  return response;
}

// One request to the server.
async function post(command: string, query: string, body?: Body): Promise<Response> {
  return checked(command, await send(command, query, body));
}

interface Opened {
  handle: string;
  pages: number;
  mixedSizes: boolean;
}

// The server names the file in its message when it is not a PDF or is damaged.
async function keep(file: File): Promise<Opened> {
  return (await (await post('open', `?${new URLSearchParams({ name: file.name })}`, file)).json()) as Opened;
}

// The server drops the document once the page is done with it; should that request fail, the
// document is dropped in its turn as newer ones arrive.
function release(document: KeptDocument): void {
  const query = `?${new URLSearchParams({ handle: document.handle })}`;
  fetch(`/api/release${query}`, { method: 'POST', keepalive: true }).catch(() => undefined);
}

async function open(file: File): Promise<Lease<EngineDocument>> {
  const { handle, pages, mixedSizes } = await keep(file);
  const document = new KeptDocument(file, handle, pages, mixedSizes);
  return Lease.of<EngineDocument>(document, () => release(document));
}

// A request on `source`: an opened document goes by its handle, and is sent again, once and
// silently, when the server has dropped it; an output goes as its bytes.
async function postOn(source: EngineDocument, command: string, parameters: Record<string, string>, body?: string): Promise<Response> {
  if (!(source instanceof KeptDocument)) return post(command, `?${new URLSearchParams(parameters)}`, bytesOf(source));
  const byHandle = () => send(command, `?${new URLSearchParams({ handle: source.handle, ...parameters })}`, body);
  let response = await byHandle();
  if (response.status === DOCUMENT_GONE) {
    source.handle = (await keep(source.file)).handle;
    response = await byHandle();
  }
  return checked(command, response);
}

// A file the user picked or dropped.
export function documentFromFile(file: File): DocumentChoice {
  return { name: file.name, path: null, load: () => open(file) };
}

function download(bytes: Uint8Array<ArrayBuffer>, name: string): void {
  const address = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(address), DOWNLOAD_LINK_LIFETIME_MS);
}

export class BrowserHost implements EngineHost {
  // A browser hands the page files, never their paths.
  readonly opensPaths = false;

  documentAt(path: string): DocumentChoice {
    return {
      name: lastPathComponent(path),
      path,
      load: () => Promise.reject(new Error('Opening a file by its path needs the desktop app.')),
    };
  }

  // Resolves when a file is chosen, or with null when the chooser is cancelled.
  chooseDocument(): Promise<DocumentChoice | null> {
    const chooser = document.createElement('input');
    chooser.type = 'file';
    chooser.accept = 'application/pdf';
    const chosen = new Promise<DocumentChoice | null>((resolve) => {
      chooser.addEventListener('change', () => {
        const file = chooser.files?.[0];
        resolve(file ? documentFromFile(file) : null);
      });
      chooser.addEventListener('cancel', () => resolve(null));
    });
    chooser.click();
    return chosen;
  }

  async impose(source: EngineDocument, step: EngineStep): Promise<Lease<EngineDocument>> {
    const parameters = { layout: step.layout, options: JSON.stringify(step.options) };
    const bytes = new Uint8Array(await (await postOn(source, 'impose', parameters)).arrayBuffer());
    return leased(new BytesDocument(bytes));
  }

  async plan(source: EngineDocument, steps: readonly EngineStep[], sheets?: readonly number[]): Promise<FacePlan> {
    const response = await postOn(source, 'plan', {}, JSON.stringify({ steps, ...(sheets ? { sheets } : {}) }));
    return facePlanOf(await response.json());
  }

  async duplexTestSheet(options: Record<string, unknown>): Promise<Lease<EngineDocument>> {
    const query = `?${new URLSearchParams({ options: JSON.stringify(options) })}`;
    const bytes = new Uint8Array(await (await post('duplex-test', query, new Uint8Array())).arrayBuffer());
    return leased(new BytesDocument(bytes));
  }

  // The browser saves the download where its user says; the page learns nothing of it.
  async saveOutput(output: EngineDocument, fileName: string): Promise<string | null> {
    download(bytesOf(output), fileName);
    return null;
  }

  async printOutput(): Promise<null> {
    return null;
  }

  rememberRecent(): void {}

  setProgress(): void {}

  async notify(): Promise<void> {}

  async start(receiver: DocumentReceiver): Promise<void> {
    window.addEventListener('dragover', (event) => {
      event.preventDefault();
      receiver.showDropping(true);
    });
    window.addEventListener('dragleave', () => receiver.showDropping(false));
    window.addEventListener('drop', (event) => {
      event.preventDefault();
      receiver.showDropping(false);
      const file = [...(event.dataTransfer?.files ?? [])].find((candidate) => hasPdfExtension(candidate.name));
      if (file) void receiver.open(documentFromFile(file));
    });
  }

  offerUpdates(): void {}

  quit(): void {}
}
