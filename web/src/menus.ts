// The toolbar's two menus: recent files and presets, rebuilt from storage at every opening, used
// with the mouse or the keyboard, and the inspector's preset Save button. A deleted preset can be
// put back from the status bar.
import { ui } from './elements';
import { lastPathComponent } from './names';
import { currentSettings, fitToControls, refreshControls, replaceSettings } from './settings';
import { offerUndo, setStatus } from './status';
import { deletePreset, readPresets, readRecents, restorePreset, savePreset, settingsFromSnapshot, type Snapshot } from './storage';

export interface MenuActions {
  // Whether documents can be opened again by their paths; the Recent menu is offered only then.
  opensPaths: boolean;
  openPath(path: string): void;
  // After a preset replaced the settings.
  settingsReplaced(): void;
}

// A toolbar menu: its button, its panel and how its entries are made.
interface Menu {
  button: HTMLButtonElement;
  panel: HTMLElement;
  build(): void;
}

// The button's tooltip would cover the open menu's first entry: it is put away while the menu is
// open.
function setOpen(menu: Pick<Menu, 'button' | 'panel'>, open: boolean): void {
  menu.panel.hidden = !open;
  menu.button.setAttribute('aria-expanded', String(open));
  const { button } = menu;
  if (open && button.hasAttribute('title')) {
    button.dataset.closedTitle = button.title;
    button.removeAttribute('title');
  } else if (!open && button.dataset.closedTitle !== undefined) {
    button.title = button.dataset.closedTitle;
    delete button.dataset.closedTitle;
  }
}

export function closeMenus(): void {
  setOpen({ button: ui.recentButton, panel: ui.recentMenu }, false);
  setOpen({ button: ui.presetButton, panel: ui.presetMenu }, false);
}

// One line of a menu that the keyboard can reach; an inert one is announced as unavailable.
function menuLine(element: HTMLElement, inert: boolean): void {
  element.setAttribute('role', 'menuitem');
  element.tabIndex = -1;
  if (inert) element.setAttribute('aria-disabled', 'true');
}

// The entry's text is a menu line of its own, so that a preset's delete button can sit beside it
// rather than inside it.
export function makeMenuItem(label: string, action: (() => void) | null, tooltip: string | null): HTMLDivElement {
  const item = document.createElement('div');
  item.className = action ? 'menu-item' : 'menu-item is-empty';
  item.setAttribute('role', 'none');
  const text = document.createElement('span');
  text.className = 'menu-label';
  text.textContent = label;
  menuLine(text, action === null);
  item.append(text);
  if (tooltip !== null) {
    item.title = tooltip;
    text.title = tooltip;
  }
  if (action) {
    item.addEventListener('click', () => {
      closeMenus();
      action();
    });
  }
  return item;
}

export function buildRecentMenu(actions: MenuActions): void {
  const recents = readRecents();
  const items = recents.map((path) => makeMenuItem(lastPathComponent(path), () => actions.openPath(path), path));
  ui.recentMenu.replaceChildren(...(items.length > 0 ? items : [makeMenuItem('No recent files', null, null)]));
}

function applyPreset(snapshot: Snapshot, actions: MenuActions): void {
  replaceSettings(fitToControls(settingsFromSnapshot(snapshot)));
  refreshControls();
  actions.settingsReplaced();
}

// Deletes the preset and offers to put it back; the rebuilt menu keeps the focus at the entry's
// place when the focus was in it.
function deleteFromMenu(name: string, item: HTMLElement, actions: MenuActions): void {
  const place = item.contains(document.activeElement) ? entryPlace(ui.presetMenu, item) : -1;
  const deleted = deletePreset(name);
  buildPresetMenu(actions);
  if (place >= 0) focusEntry(ui.presetMenu, place);
  if (deleted === null) return;
  offerUndo(`Deleted preset “${name}”.`, 'undo-delete', () => {
    restorePreset(deleted);
    setStatus(`Restored preset “${name}”.`);
  });
}

function deleteButton(name: string, item: HTMLElement, actions: MenuActions): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'menu-del';
  button.textContent = '×';
  button.title = `Delete “${name}”`;
  button.setAttribute('aria-label', `Delete preset ${name}`);
  menuLine(button, false);
  button.addEventListener('click', (event) => {
    // Neither the entry's action nor the document's closing of the menus: the menu stays open.
    event.stopPropagation();
    deleteFromMenu(name, item, actions);
  });
  return button;
}

export function buildPresetMenu(actions: MenuActions): void {
  const items = [...readPresets()].map(([name, snapshot]) => {
    const item = makeMenuItem(name, () => applyPreset(snapshot, actions), null);
    item.append(deleteButton(name, item, actions));
    return item;
  });
  const empty = makeMenuItem('No presets yet — set things up and Save', null, null);
  ui.presetMenu.replaceChildren(...(items.length > 0 ? items : [empty]));
}

function savePresetFromField(): void {
  const name = ui.presetName.value.trim();
  if (name === '') return;
  savePreset(name, currentSettings());
  ui.presetName.value = '';
  setStatus(`Preset “${name}” saved.`);
}

// Keyboard use: ↑, ↓, Home and End go from entry to entry, → to a preset's delete button and ← back
// to its entry; Enter and Space do what a click does, Delete deletes the preset of the entry.

function menuEntries(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>('.menu-label')];
}

// The place of the menu item's entry; -1 for none.
function entryPlace(panel: HTMLElement, item: HTMLElement | null): number {
  return item ? menuEntries(panel).findIndex((entry) => item.contains(entry)) : -1;
}

// Focuses the entry at `place`, or the nearest one before it when the menu has become shorter.
function focusEntry(panel: HTMLElement, place: number): void {
  const entries = menuEntries(panel);
  entries[Math.min(Math.max(place, 0), entries.length - 1)]?.focus();
}

// Only one menu is open at a time: opening one closes the other. The menu's content is rebuilt
// at every press of its button, also the one that closes it.
function toggle(menu: Menu, other: Menu): boolean {
  menu.build();
  setOpen(other, false);
  setOpen(menu, Boolean(menu.panel.hidden));
  return !menu.panel.hidden;
}

function closeAndReturn(menu: Menu): void {
  setOpen(menu, false);
  menu.button.focus();
}

// Where each key moves the focus within the open menu, from the focused line's place.
const movingKeys: Record<string, (place: number, count: number) => number> = {
  ArrowDown: (place, count) => (place + 1) % count,
  ArrowUp: (place, count) => (place - 1 + count) % count,
  Home: () => 0,
  End: (_place, count) => count - 1,
};

// Where ← and → go from within an entry.
const sidewaysKeys: Record<string, string> = { ArrowRight: '.menu-del', ArrowLeft: '.menu-label' };

function onMenuKey(menu: Menu, event: KeyboardEvent): void {
  const line = event.target instanceof HTMLElement && event.target.getAttribute('role') === 'menuitem' ? event.target : null;
  const item = line?.closest<HTMLElement>('.menu-item') ?? null;
  const entries = menuEntries(menu.panel);
  const move = movingKeys[event.key];
  if (move) {
    entries[move(entryPlace(menu.panel, item), entries.length)]?.focus();
  } else if (sidewaysKeys[event.key]) {
    item?.querySelector<HTMLElement>(sidewaysKeys[event.key])?.focus();
  } else if (event.key === 'Delete') {
    item?.querySelector<HTMLElement>('.menu-del')?.click();
  } else if (event.key === 'Enter' || event.key === ' ') {
    if (line === null) return;
    // A click does what the mouse does; when it closed the menu, the focus goes back to the button.
    line.click();
    if (menu.panel.hidden) menu.button.focus();
  } else if (event.key === 'Escape' || event.key === 'Tab') {
    closeAndReturn(menu);
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
}

function wireMenu(menu: Menu, other: Menu): void {
  menu.button.addEventListener('click', (event) => {
    // Stopped here, so that the document's click handler does not close the menu again.
    event.stopPropagation();
    const opened = toggle(menu, other);
    // A click without a pointer (Enter or Space on the button) goes on into the menu.
    if (opened && event.detail === 0) focusEntry(menu.panel, 0);
  });
  menu.button.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    if (menu.panel.hidden) toggle(menu, other);
    focusEntry(menu.panel, event.key === 'ArrowDown' ? 0 : menuEntries(menu.panel).length - 1);
  });
  menu.panel.addEventListener('keydown', (event) => onMenuKey(menu, event));
}

export function wireMenus(actions: MenuActions): void {
  const recent: Menu = { button: ui.recentButton, panel: ui.recentMenu, build: () => buildRecentMenu(actions) };
  const presets: Menu = { button: ui.presetButton, panel: ui.presetMenu, build: () => buildPresetMenu(actions) };
  wireMenu(recent, presets);
  wireMenu(presets, recent);
  (ui.recentButton.parentElement as HTMLElement).hidden = !actions.opensPaths;
  document.addEventListener('click', closeMenus);
  ui.presetSave.addEventListener('click', savePresetFromField);
}
