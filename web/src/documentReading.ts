// How the preview's renderer gets the opened document. From the desktop host: the renderer reads
// a URL of the program's own scheme only whole, through slower requests of its own (it reads by
// ranges over http only), so the page reads the document for it: a small document whole in one
// read, a large one in parts, only where the pages drawn need them. In a browser the page holds
// the file itself.

// The renderer's way to read a document piecewise: it asks for byte ranges, and is handed them.
export interface RangeReader {
  requestDataRange(begin: number, end: number): void;
  onDataRange(begin: number, chunk: Uint8Array): void;
}

export type RangeReaderFactory = new (length: number, initialData: null) => RangeReader;

// What the renderer opens: the document's URL and size in the desktop program, or the file the
// page holds in a browser.
export type PreviewSource = { url: string; size: number } | { file: Blob };

// Up to this size one whole read costs less than the many small reads the renderer makes for the
// fonts and pages of a sheet.
const WHOLE_READ_BYTES = 8 * 1024 * 1024;
const RANGE_BYTES = 65536;

// One read of the document: whole (status 200), or one range of it (206).
async function readDocument(url: string, range?: { begin: number; end: number }): Promise<Uint8Array> {
  const headers: Record<string, string> = range ? { Range: `bytes=${range.begin}-${range.end - 1}` } : {};
  const response = await fetch(url, { headers });
  if (response.status !== (range ? 206 : 200)) {
    throw new Error(`the output could not be read (${response.status} ${response.statusText})`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

// The renderer has no way to learn that a part it asked for cannot be read: it would wait for it
// forever. A failed read is reported here instead, and every wait on the renderer for that
// document gives up with it.
export class ReadFailure {
  private rejectWith: (error: unknown) => void = () => undefined;
  private readonly failure = new Promise<never>((_, reject) => {
    this.rejectWith = reject;
  });

  constructor() {
    this.failure.catch(() => undefined);
  }

  readonly failed = (error: unknown): void => this.rejectWith(error);

  unlessFailed<T>(work: Promise<T>): Promise<T> {
    return Promise.race([work, this.failure]);
  }
}

// The renderer's parameters for reading the document in parts; a part that cannot be read is
// handed to `failed`.
export function rangeParameters(
  Reader: RangeReaderFactory,
  url: string,
  size: number,
  failed: (error: unknown) => void,
): Record<string, unknown> {
  const reader = new Reader(size, null);
  reader.requestDataRange = (begin, end) => {
    readDocument(url, { begin, end }).then((chunk) => reader.onDataRange(begin, chunk), failed);
  };
  return { range: reader, rangeChunkSize: RANGE_BYTES, disableAutoFetch: true };
}

// The renderer's parameters for opening `source`. The renderer takes over the bytes it is given:
// a file is read into bytes of its own.
export async function sourceParameters(
  Reader: RangeReaderFactory,
  source: PreviewSource,
  failed: (error: unknown) => void,
): Promise<Record<string, unknown>> {
  if ('file' in source) return { data: new Uint8Array(await source.file.arrayBuffer()) };
  if (source.size <= WHOLE_READ_BYTES) return { data: await readDocument(source.url) };
  return rangeParameters(Reader, source.url, source.size, failed);
}
