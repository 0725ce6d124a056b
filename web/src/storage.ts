// The two lists that outlive the process, kept as JSON in the page's local storage: the recently
// opened files and the named presets. Unreadable storage reads as empty; failed writes are ignored.
import { defaultSettings, isSettingKey, type Settings } from './settings';

export const RECENTS_KEY = 'plcwin.recents';
export const PRESETS_KEY = 'plcwin.presets';
const MAX_RECENTS = 10;

function readStoredText(key: string): string | null {
  try {
    return globalThis.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStoredText(key: string, text: string): void {
  try {
    globalThis.localStorage.setItem(key, text);
  } catch {
    // Storage full or unavailable: the lists are a convenience, the work goes on.
  }
}

function parseStored(text: string | null, fallback: unknown): unknown {
  if (text === null) return fallback;
  try {
    return JSON.parse(text) ?? fallback;
  } catch {
    return fallback;
  }
}

export function readStored(key: string, fallback: unknown): unknown {
  return parseStored(readStoredText(key), fallback);
}

export function writeStored(key: string, value: unknown): void {
  writeStoredText(key, JSON.stringify(value));
}

// Recent files: path texts, most recent first, compared exactly, at most ten. Anything stored that
// is not a text is skipped.
export function readRecents(): string[] {
  const stored = readStored(RECENTS_KEY, []);
  return Array.isArray(stored) ? stored.filter((path): path is string => typeof path === 'string') : [];
}

export function addRecent(path: string): void {
  const others = readRecents().filter((entry) => entry !== path);
  writeStored(RECENTS_KEY, [path, ...others].slice(0, MAX_RECENTS));
}

// Presets keep the order of the stored object's members. Names are the user's own texts, so any
// name ("__proto__", "constructor", "2024") is an ordinary member: the book is a Map, read and
// written in member order rather than through an object's own key order.
export type Snapshot = Record<string, unknown>;
export type PresetBook = Map<string, Snapshot>;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function stringEnd(text: string, start: number): number {
  let i = start + 1;
  while (text[i] !== '"') i += text[i] === '\\' ? 2 : 1;
  return i + 1;
}

function skipBlanks(text: string, start: number): number {
  let i = start;
  while (i < text.length && /\s/.test(text[i])) i++;
  return i;
}

// The position of the ',' or '}' that ends the member value starting at `start`.
function valueEnd(text: string, start: number): number {
  let depth = 0;
  for (let i = start; i < text.length; i++) {
    const c = text[i];
    if (c === '"') i = stringEnd(text, i) - 1;
    else if (c === '{' || c === '[') depth++;
    else if (c === '}' || c === ']') {
      if (depth === 0) return i;
      depth--;
    } else if (c === ',' && depth === 0) return i;
  }
  return text.length;
}

// The member names of a JSON object text, in the order written (the text is known to be valid).
export function memberNames(objectText: string): string[] {
  const names: string[] = [];
  let i = skipBlanks(objectText, 0) + 1;
  for (;;) {
    i = skipBlanks(objectText, i);
    if (i >= objectText.length || objectText[i] === '}') return names;
    const end = stringEnd(objectText, i);
    names.push(JSON.parse(objectText.slice(i, end)) as string);
    i = valueEnd(objectText, skipBlanks(objectText, end) + 1);
    if (objectText[i] === ',') i++;
  }
}

export function readPresets(): PresetBook {
  const book: PresetBook = new Map();
  const text = readStoredText(PRESETS_KEY);
  const stored = parseStored(text, null);
  if (text === null || !isPlainObject(stored)) return book;
  for (const name of memberNames(text)) {
    const snapshot = Object.prototype.hasOwnProperty.call(stored, name) ? stored[name] : undefined;
    if (isPlainObject(snapshot)) book.set(name, snapshot);
  }
  return book;
}

export function presetsJson(book: PresetBook): string {
  const members = [...book].map(([name, snapshot]) => `${JSON.stringify(name)}:${JSON.stringify(snapshot)}`);
  return `{${members.join(',')}}`;
}

function writePresets(book: PresetBook): void {
  writeStoredText(PRESETS_KEY, presetsJson(book));
}

// A new name goes at the end; an existing name is replaced where it stands.
export function savePreset(name: string, settings: Readonly<Settings>): void {
  const book = readPresets();
  book.set(name, { ...settings });
  writePresets(book);
}

// A deleted preset with its place in the book, so that it can be put back there.
export interface DeletedPreset {
  name: string;
  snapshot: Snapshot;
  place: number;
}

// Answers what was deleted, or null when there was no preset of that name.
export function deletePreset(name: string): DeletedPreset | null {
  const book = readPresets();
  const snapshot = book.get(name);
  if (snapshot === undefined) return null;
  const place = [...book.keys()].indexOf(name);
  book.delete(name);
  writePresets(book);
  return { name, snapshot, place };
}

// The book with the preset at `place`, or at the end when the book has become shorter; a preset
// of that name saved since is replaced.
export function withPresetAt(book: PresetBook, { name, snapshot, place }: DeletedPreset): PresetBook {
  const others = [...book].filter(([other]) => other !== name);
  return new Map([...others.slice(0, place), [name, snapshot], ...others.slice(place)]);
}

export function restorePreset(deleted: DeletedPreset): void {
  writePresets(withPresetAt(readPresets(), deleted));
}

// The defaults overlaid with the snapshot: a key saved before it existed keeps its default, and a
// stored value of another type than the setting's (never written by the page) is ignored too.
export function settingsFromSnapshot(snapshot: Snapshot): Settings {
  const settings = defaultSettings();
  const target = settings as unknown as Record<string, unknown>;
  for (const name of Object.keys(snapshot)) {
    if (isSettingKey(name) && typeof snapshot[name] === typeof target[name]) target[name] = snapshot[name];
  }
  return settings;
}
