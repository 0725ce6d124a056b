// Every element the page drives, found by its id. Lookups happen on use, so modules that import
// this one can load before the document is parsed (and in unit tests, where there is none).

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`the page has no element "${id}"`);
  return element as T;
}

export function control(id: string): HTMLInputElement | HTMLSelectElement {
  return byId<HTMLInputElement | HTMLSelectElement>(id);
}

export const ui = {
  get openButton() { return byId<HTMLButtonElement>('open-btn'); },
  get recentButton() { return byId<HTMLButtonElement>('recent-btn'); },
  get recentMenu() { return byId<HTMLDivElement>('recent-menu'); },
  get presetButton() { return byId<HTMLButtonElement>('preset-btn'); },
  get presetMenu() { return byId<HTMLDivElement>('preset-menu'); },
  get printButton() { return byId<HTMLButtonElement>('print-btn'); },
  get exportButton() { return byId<HTMLButtonElement>('export-btn'); },
  get presetName() { return byId<HTMLInputElement>('preset-name'); },
  get presetSave() { return byId<HTMLButtonElement>('preset-save'); },
  get scaleCustomRow() { return byId<HTMLElement>('scale-custom-row'); },
  get stage() { return byId<HTMLElement>('stage'); },
  get dropHint() { return byId<HTMLElement>('drop-hint'); },
  get preview() { return byId<HTMLElement>('preview'); },
  get staleNote() { return byId<HTMLElement>('stale-note'); },
  get previewCanvas() { return byId<HTMLCanvasElement>('preview-canvas'); },
  get workIndicator() { return byId<HTMLElement>('work-indicator'); },
  get workText() { return byId<HTMLElement>('work-text'); },
  get sheetNav() { return byId<HTMLElement>('sheet-nav'); },
  get sheetLabel() { return byId<HTMLElement>('sheet-label'); },
  get sheetSide() { return byId<HTMLElement>('sheet-side'); },
  get foldedButton() { return byId<HTMLButtonElement>('folded-btn'); },
  get foldHint() { return byId<HTMLElement>('fold-hint'); },
  get cutMarksHint() { return byId<HTMLElement>('cut-marks-hint'); },
  get duplexTestButton() { return byId<HTMLButtonElement>('duplex-test-btn'); },
  get prevSheet() { return byId<HTMLButtonElement>('prev-sheet'); },
  get nextSheet() { return byId<HTMLButtonElement>('next-sheet'); },
  get statusFile() { return byId<HTMLElement>('status-file'); },
  get statusInfo() { return byId<HTMLElement>('status-info'); },
  output(id: string) { return byId<HTMLOutputElement>(id); },
};
