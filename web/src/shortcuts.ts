// The window's keys: the toolbar's actions, the sheets, the help panel and quitting. A key for a
// button presses that button, so it does just what a click does and nothing while the button is
// disabled; the button's tooltip names its keys.
import { ui } from './elements';
import { fillHelpPanel, toggleHelpPanel } from './help';

export interface ShortcutActions {
  moveSheetBy(delta: number): void;
  quit(): void;
}

// A key as `KeyboardEvent.key` names it, with Ctrl held or not.
interface Key {
  key: string;
  ctrl?: boolean;
}

interface Shortcut {
  key: Key;
  // What it does, in the help panel.
  does: string;
  run(): void;
  // The button whose tooltip names the keys.
  button?: () => HTMLButtonElement;
  // The arrows, Home, End and the page keys belong to the focused control when it uses them itself.
  yieldsToFields?: boolean;
  // The arrow keys act whatever else is held, and keep their own effect in the focused element.
  passesThrough?: boolean;
}

const SHOWN_KEYS: Record<string, string> = { ArrowLeft: '←', ArrowRight: '→', PageUp: 'Page Up', PageDown: 'Page Down' };

function shownKey({ key, ctrl }: Key): string {
  const name = SHOWN_KEYS[key] ?? (key.length === 1 ? key.toUpperCase() : key);
  return ctrl ? `Ctrl+${name}` : name;
}

// As `aria-keyshortcuts` writes it.
function announcedKey({ key, ctrl }: Key): string {
  const name = key.length === 1 ? key.toUpperCase() : key;
  return ctrl ? `Control+${name}` : name;
}

function matches(event: KeyboardEvent, { key: { key, ctrl = false }, passesThrough }: Shortcut): boolean {
  if (!passesThrough && (event.ctrlKey !== ctrl || event.altKey || event.metaKey || event.shiftKey)) return false;
  return event.key === key || (key.length === 1 && event.key.toLowerCase() === key);
}

// Controls whose own keys include the arrows, Home, End and the page keys: text, numbers, sliders,
// lists and the menus.
function usesMovingKeys(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement) return true;
  if (target.closest('[role="menu"]')) return true;
  return target instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'reset'].includes(target.type);
}

function shortcutTable(actions: ShortcutActions): Shortcut[] {
  const sheets = (delta: number) => () => actions.moveSheetBy(delta);
  return [
    { key: { key: 'o', ctrl: true }, does: 'Open a PDF', run: () => ui.openButton.click(), button: () => ui.openButton },
    { key: { key: 'e', ctrl: true }, does: 'Export the imposed PDF', run: () => ui.exportButton.click(), button: () => ui.exportButton },
    { key: { key: 'p', ctrl: true }, does: 'Print it', run: () => ui.printButton.click(), button: () => ui.printButton },
    { key: { key: 'q', ctrl: true }, does: 'Quit Plicora (desktop program)', run: actions.quit },
    { key: { key: 'ArrowLeft' }, does: 'Previous sheet', run: sheets(-1), button: () => ui.prevSheet, yieldsToFields: true, passesThrough: true },
    { key: { key: 'ArrowRight' }, does: 'Next sheet', run: sheets(1), button: () => ui.nextSheet, yieldsToFields: true, passesThrough: true },
    { key: { key: 'PageUp' }, does: 'Previous sheet', run: sheets(-1), button: () => ui.prevSheet, yieldsToFields: true },
    { key: { key: 'PageDown' }, does: 'Next sheet', run: sheets(1), button: () => ui.nextSheet, yieldsToFields: true },
    // Moving by more sheets than there are stops at the first or the last.
    { key: { key: 'Home' }, does: 'First sheet', run: sheets(-Infinity), yieldsToFields: true },
    { key: { key: 'End' }, does: 'Last sheet', run: sheets(Infinity), yieldsToFields: true },
    { key: { key: 'F1' }, does: 'Show or hide this help', run: toggleHelpPanel },
  ];
}

function onKey(table: Shortcut[], event: KeyboardEvent): void {
  if (event.defaultPrevented) return;
  const shortcut = table.find((entry) => matches(event, entry));
  if (!shortcut || (shortcut.yieldsToFields && usesMovingKeys(event.target))) return;
  if (!shortcut.passesThrough) event.preventDefault();
  shortcut.run();
}

// The keys of the shortcuts that share an owner (a button, an action), in table order.
function keysBy<T>(table: Shortcut[], owner: (shortcut: Shortcut) => T | undefined): Map<T, Key[]> {
  const keys = new Map<T, Key[]>();
  for (const shortcut of table) {
    const of = owner(shortcut);
    if (of !== undefined) keys.set(of, [...(keys.get(of) ?? []), shortcut.key]);
  }
  return keys;
}

// "Export PDF… (Ctrl+E)": the button's name and every key that presses it.
function hintButtons(table: Shortcut[]): void {
  for (const [button, keys] of keysBy(table, (shortcut) => shortcut.button?.())) {
    const name = button.getAttribute('aria-label') ?? button.textContent ?? '';
    button.title = `${name} (${keys.map(shownKey).join(' or ')})`;
    button.setAttribute('aria-keyshortcuts', keys.map(announcedKey).join(' '));
  }
}

// The help panel's rows: one per action, its keys together.
function helpRows(table: Shortcut[]): [string, string][] {
  return [...keysBy(table, (shortcut) => shortcut.does)].map(([does, keys]) => [keys.map(shownKey).join(' or '), does]);
}

export function installShortcuts(actions: ShortcutActions): void {
  const table = shortcutTable(actions);
  hintButtons(table);
  fillHelpPanel(helpRows(table));
  window.addEventListener('keydown', (event) => onKey(table, event));
}
