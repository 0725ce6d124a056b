// The user's layout choices (`Settings`), their defaults, and their binding to the inspector's
// controls. Every edit updates the value labels and the visible sections, then asks for a new
// drawing of the preview through the callback given to `bindControls`.
import { control, ui } from './elements';

export interface Settings {
  format: string;
  paper: string;
  landscape: boolean;
  autoRotate: boolean;
  binding: string;
  signaturePages: number;
  creepPt: number;
  gutterPt: number;
  flipBacks: boolean;
  manualDuplex: boolean;
  prependBlank: boolean;
  cols: number;
  rows: number;
  direction: string;
  scaleMode: string;
  scalePercent: number;
  cellBorderPt: number;
  cropMarks: boolean;
  mirror: boolean;
  sourceBox: string;
  chainNumbers: boolean;
  pnPosition: string;
  pnStart: number;
  pnSkip: number;
  pnSize: number;
  pnMargin: number;
  pnFormat: string;
  cropMarginPt: number;
}

export type SettingKey = keyof Settings;
export type SettingValue = Settings[SettingKey];

// The defaults equal the initial values of the controls in index.html.
export function defaultSettings(): Settings {
  return {
    format: 'booklet',
    paper: 'letter',
    landscape: false,
    autoRotate: false,
    binding: 'left',
    signaturePages: 0,
    creepPt: 0,
    gutterPt: 0,
    flipBacks: false,
    manualDuplex: false,
    prependBlank: false,
    cols: 2,
    rows: 1,
    direction: 'acrossThenDown',
    scaleMode: 'fit',
    scalePercent: 100,
    cellBorderPt: 0,
    cropMarks: false,
    mirror: false,
    sourceBox: 'media',
    chainNumbers: false,
    pnPosition: 'bottomCenter',
    pnStart: 1,
    pnSkip: 0,
    pnSize: 10,
    pnMargin: 24,
    pnFormat: '{n}',
    cropMarginPt: 18,
  };
}

export function isSettingKey(name: string): name is SettingKey {
  return Object.prototype.hasOwnProperty.call(defaultSettings(), name);
}

export type ControlKind = 'value' | 'checked' | 'int' | 'float';

export interface ControlBinding {
  id: string;
  key: SettingKey;
  kind: ControlKind;
  // Text inputs and ranges report every keystroke or slider step; the rest report when committed.
  event: 'input' | 'change';
}

export const controlBindings: readonly ControlBinding[] = [
  { id: 'format', key: 'format', kind: 'value', event: 'change' },
  { id: 'paper', key: 'paper', kind: 'value', event: 'change' },
  { id: 'landscape', key: 'landscape', kind: 'checked', event: 'change' },
  { id: 'auto-rotate', key: 'autoRotate', kind: 'checked', event: 'change' },
  { id: 'binding', key: 'binding', kind: 'value', event: 'change' },
  { id: 'signature', key: 'signaturePages', kind: 'int', event: 'change' },
  { id: 'creep', key: 'creepPt', kind: 'float', event: 'input' },
  { id: 'gutter', key: 'gutterPt', kind: 'float', event: 'input' },
  { id: 'flip-backs', key: 'flipBacks', kind: 'checked', event: 'change' },
  { id: 'manual-duplex', key: 'manualDuplex', kind: 'checked', event: 'change' },
  { id: 'prepend-blank', key: 'prependBlank', kind: 'checked', event: 'change' },
  { id: 'cols', key: 'cols', kind: 'int', event: 'change' },
  { id: 'rows', key: 'rows', kind: 'int', event: 'change' },
  { id: 'direction', key: 'direction', kind: 'value', event: 'change' },
  { id: 'scale-mode', key: 'scaleMode', kind: 'value', event: 'change' },
  { id: 'scale-percent', key: 'scalePercent', kind: 'float', event: 'input' },
  { id: 'cell-border', key: 'cellBorderPt', kind: 'float', event: 'input' },
  { id: 'crop-marks', key: 'cropMarks', kind: 'checked', event: 'change' },
  { id: 'mirror', key: 'mirror', kind: 'checked', event: 'change' },
  { id: 'source-box', key: 'sourceBox', kind: 'value', event: 'change' },
  { id: 'chain-numbers', key: 'chainNumbers', kind: 'checked', event: 'change' },
  { id: 'pn-position', key: 'pnPosition', kind: 'value', event: 'change' },
  { id: 'pn-start', key: 'pnStart', kind: 'int', event: 'change' },
  { id: 'pn-skip', key: 'pnSkip', kind: 'int', event: 'change' },
  { id: 'pn-size', key: 'pnSize', kind: 'float', event: 'change' },
  { id: 'pn-margin', key: 'pnMargin', kind: 'float', event: 'change' },
  { id: 'pn-format', key: 'pnFormat', kind: 'value', event: 'input' },
  { id: 'crop-margin', key: 'cropMarginPt', kind: 'float', event: 'input' },
];

// A base-10 integer from the start of the text: blanks, an optional sign, the leading digits;
// "2.7" reads 2. No digits reads 0.
export function parseIntText(text: string): number {
  const value = parseInt(text, 10);
  return Number.isNaN(value) || value === 0 ? 0 : value;
}

const leadingDecimal = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/;

// A decimal number from the start of the text (sign, digits, point, exponent); none reads 0.
export function parseFloatText(text: string): number {
  const match = leadingDecimal.exec(text);
  const value = match ? Number(match[0]) : 0;
  return value === 0 ? 0 : value;
}

export interface ControlLike {
  value: string;
  checked?: boolean;
}

export function readControl(element: ControlLike, kind: ControlKind): SettingValue {
  switch (kind) {
    case 'checked':
      return Boolean(element.checked);
    case 'int':
      return parseIntText(element.value);
    case 'float':
      return parseFloatText(element.value);
    case 'value':
      return element.value;
  }
}

// What a control allows: a number input's or slider's bounds ('' when it sets none), a select's
// offered values.
export interface ControlRange {
  min?: string;
  max?: string;
  options?: ArrayLike<{ value: string }>;
}

// A stored value as its control can hold it: a number brought into the control's bounds, a choice
// the control does not offer replaced by `fallback`. Other values pass unchanged.
export function fitToControl(range: ControlRange, value: SettingValue, fallback: SettingValue): SettingValue {
  if (range.options !== undefined) {
    return Array.from(range.options).some((option) => option.value === String(value)) ? value : fallback;
  }
  if (typeof value !== 'number') return value;
  const lowest = range.min ? Number(range.min) : -Infinity;
  const highest = range.max ? Number(range.max) : Infinity;
  return Math.min(Math.max(value, lowest), highest);
}

// Settings from elsewhere (a stored preset) brought within what the controls allow.
export function fitToControls(next: Settings): Settings {
  const fitted = { ...next } as Record<SettingKey, SettingValue>;
  const defaults = defaultSettings();
  for (const binding of controlBindings) {
    fitted[binding.key] = fitToControl(control(binding.id), next[binding.key], defaults[binding.key]);
  }
  return fitted as Settings;
}

export function writeControl(element: ControlLike, kind: ControlKind, value: unknown): void {
  if (kind === 'checked') element.checked = Boolean(value);
  else element.value = String(value);
}

// The shortest decimal form: 0.25, 2.5, 18 — no trailing zeros, no point for whole values.
export function formatNumber(value: number): string {
  return String(value === 0 ? 0 : value);
}

export function outputLabelTexts(current: Settings): Record<string, string> {
  return {
    'creep-out': `${formatNumber(current.creepPt)} pt`,
    'gutter-out': `${formatNumber(current.gutterPt)} pt`,
    'border-out': `${formatNumber(current.cellBorderPt)} pt`,
    'scale-out': `${formatNumber(current.scalePercent)}%`,
    'crop-out': `${formatNumber(current.cropMarginPt)} pt`,
  };
}

// An element carrying `data-show` is shown only while the format is one of its blank-separated parts.
export function isShownFor(dataShow: string, format: string): boolean {
  return dataShow.split(' ').includes(format);
}

let settings: Settings = defaultSettings();

export function currentSettings(): Readonly<Settings> {
  return settings;
}

export function replaceSettings(next: Settings): void {
  settings = next;
}

export function updateOutputLabels(): void {
  for (const [id, text] of Object.entries(outputLabelTexts(settings))) ui.output(id).textContent = text;
  ui.scaleCustomRow.hidden = settings.scaleMode !== 'custom';
}

export function applyFormatVisibility(): void {
  for (const element of document.querySelectorAll<HTMLElement>('[data-show]')) {
    element.hidden = !isShownFor(element.dataset.show ?? '', settings.format);
  }
}

export function refreshControls(): void {
  for (const binding of controlBindings) writeControl(control(binding.id), binding.kind, settings[binding.key]);
  updateOutputLabels();
  applyFormatVisibility();
}

// `onEdit` runs after every edit, also while no document is open.
export function bindControls(onEdit: () => void): void {
  for (const binding of controlBindings) {
    const element = control(binding.id);
    element.addEventListener(binding.event, () => {
      settings = { ...settings, [binding.key]: readControl(element, binding.kind) };
      if (binding.key === 'format') applyFormatVisibility();
      updateOutputLabels();
      onEdit();
    });
  }
}
