// The toolbar's two menus: recent files and presets, rebuilt from storage at every opening, and
// the inspector's preset Save button.
import { ui } from './elements';
import { lastPathComponent } from './names';
import { currentSettings, refreshControls, replaceSettings } from './settings';
import { setStatus } from './status';
import { deletePreset, readPresets, readRecents, savePreset, settingsFromSnapshot, type Snapshot } from './storage';

export interface MenuActions {
  openPath(path: string): void;
  // After a preset replaced the settings.
  settingsReplaced(): void;
}

export function closeMenus(): void {
  ui.recentMenu.hidden = true;
  ui.presetMenu.hidden = true;
}

export function makeMenuItem(label: string, action: (() => void) | null, tooltip: string | null): HTMLDivElement {
  const item = document.createElement('div');
  item.className = action ? 'menu-item' : 'menu-item is-empty';
  item.textContent = label;
  if (tooltip !== null) item.title = tooltip;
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
  replaceSettings(settingsFromSnapshot(snapshot));
  refreshControls();
  actions.settingsReplaced();
}

function deleteButton(name: string, actions: MenuActions): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'menu-del';
  button.textContent = '×';
  button.title = `Delete “${name}”`;
  button.addEventListener('click', (event) => {
    // Neither the entry's action nor the document's closing of the menus: the menu stays open.
    event.stopPropagation();
    deletePreset(name);
    buildPresetMenu(actions);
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

// Only one menu is open at a time; any click that reaches the document closes both.
function toggleMenu(event: MouseEvent, build: () => void, menu: HTMLElement, other: HTMLElement): void {
  event.stopPropagation();
  build();
  other.hidden = true;
  menu.hidden = !menu.hidden;
}

export function wireMenus(actions: MenuActions): void {
  ui.recentButton.addEventListener('click', (event) =>
    toggleMenu(event, () => buildRecentMenu(actions), ui.recentMenu, ui.presetMenu),
  );
  ui.presetButton.addEventListener('click', (event) =>
    toggleMenu(event, () => buildPresetMenu(actions), ui.presetMenu, ui.recentMenu),
  );
  document.addEventListener('click', closeMenus);
  ui.presetSave.addEventListener('click', savePresetFromField);
}
