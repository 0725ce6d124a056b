// The toolbar's two menus: recent files and presets, rebuilt from storage at every opening, used
// with the mouse or the keyboard, and the inspector's preset Save button.
import { ui } from './elements';
import { lastPathComponent } from './names';
import { currentSettings, fitToControls, refreshControls, replaceSettings } from './settings';
import { setStatus } from './status';
import { deletePreset, readPresets, readRecents, savePreset, settingsFromSnapshot, type Snapshot } from './storage';

export interface MenuActions {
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

function setOpen(menu: Pick<Menu, 'button' | 'panel'>, open: boolean): void {
  menu.panel.hidden = !open;
  menu.button.setAttribute('aria-expanded', String(open));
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

function deleteButton(name: string, actions: MenuActions): HTMLButtonElement {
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
    // The rebuilt menu keeps the focus where the button was.
    const place = document.activeElement === button ? menuLines(ui.presetMenu).indexOf(button) : -1;
    deletePreset(name);
    buildPresetMenu(actions);
    if (place >= 0) focusLine(ui.presetMenu, place);
  });
  return button;
}

export function buildPresetMenu(actions: MenuActions): void {
  const items = [...readPresets()].map(([name, snapshot]) => {
    const item = makeMenuItem(name, () => applyPreset(snapshot, actions), null);
    item.append(deleteButton(name, actions));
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

// Keyboard use

function menuLines(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>('[role="menuitem"]')];
}

// Focuses the line at `place`, or the nearest one before it when the menu has become shorter.
function focusLine(panel: HTMLElement, place: number): void {
  const lines = menuLines(panel);
  lines[Math.min(Math.max(place, 0), lines.length - 1)]?.focus();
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

function onMenuKey(menu: Menu, event: KeyboardEvent): void {
  const lines = menuLines(menu.panel);
  const focused = event.target instanceof HTMLElement ? lines.indexOf(event.target) : -1;
  const move = movingKeys[event.key];
  if (move) {
    lines[move(focused, lines.length)]?.focus();
  } else if (event.key === 'Enter' || event.key === ' ') {
    if (focused < 0) return;
    // A click does what the mouse does; when it closed the menu, the focus goes back to the button.
    lines[focused].click();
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
    if (opened && event.detail === 0) focusLine(menu.panel, 0);
  });
  menu.button.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    if (menu.panel.hidden) toggle(menu, other);
    focusLine(menu.panel, event.key === 'ArrowDown' ? 0 : menuLines(menu.panel).length - 1);
  });
  menu.panel.addEventListener('keydown', (event) => onMenuKey(menu, event));
}

export function wireMenus(actions: MenuActions): void {
  const recent: Menu = { button: ui.recentButton, panel: ui.recentMenu, build: () => buildRecentMenu(actions) };
  const presets: Menu = { button: ui.presetButton, panel: ui.presetMenu, build: () => buildPresetMenu(actions) };
  wireMenu(recent, presets);
  wireMenu(presets, recent);
  document.addEventListener('click', closeMenus);
  ui.presetSave.addEventListener('click', savePresetFromField);
}
