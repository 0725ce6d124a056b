// The imposition engine runs outside the page. In the desktop program the host keeps every source
// and output under a handle (bulk bytes never cross the bridge) and serves outputs at a URL of its
// own origin; in a plain browser the page keeps the bytes and the local server imposes them.
import { inShell, invoke } from './bridge';
import type { EngineStep } from './options';

// A source document or an output: a host handle in the desktop program, bytes in a browser.
export type EngineDocument =
  | { kind: 'handle'; handle: number; pages: number; url: string | null; size: number }
  | { kind: 'bytes'; bytes: Uint8Array<ArrayBuffer>; pages: number };

interface HostDocument {
  handle: number;
  // Given for an opened document; an output's sheets are counted by the preview.
  pages?: number;
  url?: string;
  size?: number;
}

function fromHost(result: HostDocument): EngineDocument {
  return { kind: 'handle', handle: result.handle, pages: result.pages ?? 0, url: result.url ?? null, size: result.size ?? 0 };
}

// The host reads the file itself and counts its pages.
export async function openFromPath(path: string): Promise<EngineDocument> {
  if (!inShell) throw new Error('Opening a file by its path needs the desktop app.');
  return fromHost(await invoke<HostDocument>('open_document', { path }));
}

async function post(url: string, body: Uint8Array<ArrayBuffer>): Promise<Response> {
  const response = await fetch(url, { method: 'POST', body, headers: { 'Content-Type': 'application/pdf' } });
  if (!response.ok) throw new Error((await response.text()) || `${response.status} ${response.statusText}`);
  return response;
}

export async function openFromBytes(bytes: Uint8Array<ArrayBuffer>): Promise<EngineDocument> {
  const { pages } = (await (await post('/api/count', bytes)).json()) as { pages: number };
  return { kind: 'bytes', bytes, pages };
}

export async function impose(source: EngineDocument, step: EngineStep): Promise<EngineDocument> {
  if (source.kind === 'handle') {
    return fromHost(await invoke<HostDocument>('impose', { source: source.handle, layout: step.layout, options: step.options }));
  }
  const query = new URLSearchParams({ layout: step.layout, options: JSON.stringify(step.options) });
  const bytes = new Uint8Array(await (await post(`/api/impose?${query}`, source.bytes)).arrayBuffer());
  return { kind: 'bytes', bytes, pages: 0 };
}

// Forgets a document the host keeps; a failure only leaves it kept a little longer.
export function release(document: EngineDocument | null): void {
  if (document?.kind !== 'handle') return;
  invoke('release', { handle: document.handle }).catch((error) => console.warn('plicora: release failed', error));
}
