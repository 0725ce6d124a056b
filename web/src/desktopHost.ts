// The desktop program as the page's host: the host reads files itself and keeps every source and
// output under a handle (bulk bytes never cross the bridge), serves an opened document to the
// preview's renderer at a URL of its own origin, describes sheet faces, writes exports and print
// files, and sends the files of the program's start, of later starts and of drops as events.
import type { PreviewSource } from './documentReading';
import { facePlanOf, type FacePlan } from './facePlan';
import type { DocumentChoice, DocumentReceiver, EngineDocument, EngineHost, PrintRoute, ProgressState } from './host';
import { Lease } from './lease';
import { firstPdfPath, lastPathComponent } from './names';
import type { EngineStep } from './options';
import { scheduleUpdateCheck } from './updates';

// The bridge's two directions, as the host offers them.
export interface Bridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(name: string, handler: (payload: unknown) => void): void;
}

// What the host answers for a document it keeps.
interface HostAnswer {
  handle: number;
  // Given for an opened document.
  pages?: number;
  mixedSizes?: boolean;
  // Where the document is served, and its size.
  url?: string;
  size?: number;
}

class HandleDocument implements EngineDocument {
  readonly handle: number;
  readonly pages: number;
  readonly mixedSizes: boolean;
  private readonly url: string | null;
  private readonly size: number;

  constructor(answer: HostAnswer) {
    this.handle = answer.handle;
    this.pages = answer.pages ?? 0;
    this.mixedSizes = answer.mixedSizes ?? false;
    this.url = answer.url ?? null;
    this.size = answer.size ?? 0;
  }

  previewSource(): PreviewSource {
    if (this.url === null) throw new Error('the host gave no address for the output');
    return { url: this.url, size: this.size };
  }
}

// A document this host made; the page never mixes the documents of two hosts.
function handleOf(document: EngineDocument): number {
  if (!(document instanceof HandleDocument)) throw new Error('the desktop host does not keep this document');
  return document.handle;
}

function firstText(payload: unknown): string | null {
  const first = Array.isArray(payload) ? payload[0] : undefined;
  return typeof first === 'string' && first !== '' ? first : null;
}

export class DesktopHost implements EngineHost {
  readonly opensPaths = true;

  constructor(private readonly bridge: Bridge) {}

  documentAt(path: string): DocumentChoice {
    return { name: lastPathComponent(path), path, load: () => this.open(path) };
  }

  async chooseDocument(): Promise<DocumentChoice | null> {
    const path = await this.bridge.invoke<string | null>('open_dialog');
    return typeof path === 'string' && path !== '' ? this.documentAt(path) : null;
  }

  impose(source: EngineDocument, step: EngineStep): Promise<Lease<EngineDocument>> {
    return this.kept('impose', { source: handleOf(source), layout: step.layout, options: step.options });
  }

  async plan(source: EngineDocument, steps: readonly EngineStep[], sheets?: readonly number[]): Promise<FacePlan> {
    const args = { source: handleOf(source), steps, ...(sheets ? { sheets } : {}) };
    return facePlanOf(await this.bridge.invoke('plan', args));
  }

  duplexTestSheet(options: Record<string, unknown>): Promise<Lease<EngineDocument>> {
    return this.kept('duplex_test_sheet', { options });
  }

  async saveOutput(output: EngineDocument, fileName: string): Promise<string | null> {
    const path = await this.bridge.invoke<string | null>('save_dialog', { defaultName: fileName });
    if (typeof path !== 'string' || path === '') return null;
    await this.bridge.invoke('export_output', { handle: handleOf(output), path });
    return lastPathComponent(path);
  }

  async printOutput(output: EngineDocument, fileName: string): Promise<PrintRoute> {
    const path = await this.bridge.invoke<string>('write_print_file', { handle: handleOf(output), name: fileName });
    const route = await this.bridge.invoke<string>('print_file', { path });
    return route === 'pdf_application' ? 'application' : 'dialog';
  }

  rememberRecent(path: string): void {
    this.bridge.invoke('add_recent_document', { path }).catch(() => undefined);
  }

  setProgress(state: ProgressState): void {
    this.bridge.invoke('set_progress', { state }).catch(() => undefined);
  }

  async notify(title: string, body: string): Promise<void> {
    try {
      if ((await this.bridge.invoke('notification_permission')) === 'granted') await this.bridge.invoke('notify', { title, body });
    } catch (error) {
      console.warn('plicora: notification failed', error);
    }
  }

  async start(receiver: DocumentReceiver): Promise<void> {
    this.bridge.listen('drag-drop', (payload) => this.receiveDrag(payload, receiver));
    this.bridge.listen('open-files', (paths) => void this.openFirstOf(paths, receiver));
    await this.openLaunchFiles(receiver);
  }

  offerUpdates(): void {
    scheduleUpdateCheck();
  }

  quit(): void {
    this.bridge.invoke('quit').catch((error) => console.warn('plicora: quit failed', error));
  }

  // The host reads the file itself and counts its pages.
  private open(path: string): Promise<Lease<EngineDocument>> {
    return this.kept('open_document', { path });
  }

  // A command whose answer is a document the host keeps until its lease is released.
  private async kept(command: string, args: Record<string, unknown>): Promise<Lease<EngineDocument>> {
    const document = new HandleDocument(await this.bridge.invoke<HostAnswer>(command, args));
    return Lease.of<EngineDocument>(document, () => this.release(document.handle));
  }

  // A failure only leaves the document kept a little longer.
  private release(handle: number): void {
    this.bridge.invoke('release', { handle }).catch((error) => console.warn('plicora: release failed', error));
  }

  // The paths of a later start, or of this start's command line: the first one is opened.
  private async openFirstOf(paths: unknown, receiver: DocumentReceiver): Promise<void> {
    const path = firstText(paths);
    if (path !== null) await receiver.open(this.documentAt(path));
  }

  private async openLaunchFiles(receiver: DocumentReceiver): Promise<void> {
    let paths: unknown;
    try {
      paths = await this.bridge.invoke('launch_files');
    } catch (error) {
      console.warn('plicora: launch files unavailable', error);
      return;
    }
    await this.openFirstOf(paths, receiver);
  }

  // The overlay shows while the latest event was "enter" or "over"; a drop opens the first PDF.
  private receiveDrag(payload: unknown, receiver: DocumentReceiver): void {
    const event = (typeof payload === 'object' && payload !== null ? payload : {}) as { type?: unknown; paths?: unknown };
    receiver.showDropping(event.type === 'enter' || event.type === 'over');
    if (event.type !== 'drop' || !Array.isArray(event.paths)) return;
    const path = firstPdfPath(event.paths);
    if (path !== undefined) void receiver.open(this.documentAt(path));
  }
}
