// The page's start-up: controls, buttons, keys, menus, the preview's resizing, the host's events
// and the files the program was started with. "plicora: ready" marks its end.
import { inShell, invoke, listen, logLine } from './bridge';
import { ui } from './elements';
import { exportOutput, printOutput } from './exportPrint';
import { wireMenus } from './menus';
import {
  currentDocument,
  handleHostDrag,
  openFirstOf,
  openPath,
  openWithDialog,
  scheduleRegeneration,
  wireBrowserDrop,
} from './pipeline';
import { moveSheet, showCurrentSheet } from './preview';
import { bindControls, refreshControls } from './settings';
import { scheduleUpdateCheck } from './updates';

// After navigation or resizing a failed render shows nothing to the user.
function showSheet(): void {
  showCurrentSheet().catch((error) => console.warn('plicora: preview failed', error));
}

function showSheetMovedBy(delta: number): void {
  moveSheet(delta);
  showSheet();
}

function wireButtonsAndKeys(): void {
  ui.openButton.addEventListener('click', () => void openWithDialog());
  ui.exportButton.addEventListener('click', () => void exportOutput());
  ui.printButton.addEventListener('click', () => void printOutput());
  ui.prevSheet.addEventListener('click', () => showSheetMovedBy(-1));
  ui.nextSheet.addEventListener('click', () => showSheetMovedBy(1));
  // Whatever has the focus, and the key keeps its own effect there too.
  window.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowLeft') showSheetMovedBy(-1);
    else if (event.key === 'ArrowRight') showSheetMovedBy(1);
  });
}

function watchStageSize(): void {
  new ResizeObserver(() => {
    if (currentDocument().output) showSheet();
  }).observe(ui.stage);
}

function listenToHost(): void {
  listen('drag-drop', handleHostDrag);
  listen('open-files', (paths) => void openFirstOf(paths));
}

async function openLaunchFiles(): Promise<void> {
  let paths: unknown;
  try {
    paths = await invoke('launch_files');
  } catch (error) {
    console.warn('plicora: launch files unavailable', error);
    return;
  }
  await openFirstOf(paths);
}

async function start(): Promise<void> {
  bindControls(scheduleRegeneration);
  refreshControls();
  wireButtonsAndKeys();
  wireMenus({ openPath: (path) => void openPath(path), settingsReplaced: scheduleRegeneration });
  watchStageSize();
  if (inShell) {
    listenToHost();
    await openLaunchFiles();
    scheduleUpdateCheck();
  } else {
    wireBrowserDrop();
  }
  logLine('plicora: ready');
}

void start();
