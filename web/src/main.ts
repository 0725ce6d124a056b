// The page's start-up and composition: the host it runs under, the document pipeline, controls,
// buttons, keys, menus, the preview's resizing and the documents that arrive on their own.
// "plicora: ready" marks its end.
import { BrowserHost } from './browserHost';
import { bridgeExists, invoke, listen, logLine } from './bridge';
import { DesktopHost } from './desktopHost';
import { DuplexTestDelivery } from './duplexTest';
import { ui } from './elements';
import { OutputDelivery } from './exportPrint';
import { installHelp } from './help';
import type { EngineHost } from './host';
import { wireMenus } from './menus';
import { DocumentPipeline } from './pipeline';
import { moveSheet, openDocument, prepareRenderer, showCurrentSheet, showFaces, toggleFolded, wantedSheets } from './preview';
import { bindControls, refreshControls } from './settings';
import { installShortcuts } from './shortcuts';

// The one place that asks where the page runs.
function pageHost(): EngineHost {
  return bridgeExists() ? new DesktopHost({ invoke, listen }) : new BrowserHost();
}

// After navigation or resizing a failed render shows nothing to the user.
function showSheet(pipeline: DocumentPipeline): void {
  pipeline.showCurrentSheet().catch((error) => console.warn('plicora: preview failed', error));
}

function showSheetMovedBy(pipeline: DocumentPipeline, delta: number): void {
  moveSheet(delta);
  showSheet(pipeline);
}

function wireButtons(pipeline: DocumentPipeline, delivery: OutputDelivery, duplexTest: DuplexTestDelivery): void {
  ui.openButton.addEventListener('click', () => void pipeline.openWithDialog());
  ui.exportButton.addEventListener('click', () => void delivery.exportOutput());
  ui.printButton.addEventListener('click', () => void delivery.printOutput());
  ui.duplexTestButton.addEventListener('click', () => void duplexTest.deliver());
  ui.prevSheet.addEventListener('click', () => showSheetMovedBy(pipeline, -1));
  ui.nextSheet.addEventListener('click', () => showSheetMovedBy(pipeline, 1));
  ui.foldedButton.addEventListener('click', () => {
    toggleFolded();
    showSheet(pipeline);
  });
}

function watchStageSize(pipeline: DocumentPipeline): void {
  new ResizeObserver(() => {
    if (pipeline.showsSheet) showSheet(pipeline);
  }).observe(ui.stage);
}

function showDropping(dropping: boolean): void {
  document.body.classList.toggle('is-dropping', dropping);
}

async function start(): Promise<void> {
  // The renderer's scripts load while the page wires itself up and the host reads the document.
  prepareRenderer();
  const host = pageHost();
  const pipeline = new DocumentPipeline(host, { prepare: prepareRenderer, openDocument, wantedSheets, showFaces, showCurrentSheet });
  const regenerate = () => void pipeline.regenerate();
  bindControls(regenerate);
  refreshControls();
  installHelp();
  wireButtons(pipeline, new OutputDelivery(host, pipeline), new DuplexTestDelivery(host, pipeline.work));
  installShortcuts({ moveSheetBy: (delta) => showSheetMovedBy(pipeline, delta), quit: () => host.quit() });
  wireMenus({ opensPaths: host.opensPaths, openPath: (path) => void pipeline.open(host.documentAt(path)), settingsReplaced: regenerate });
  watchStageSize(pipeline);
  await host.start({ open: (choice) => pipeline.open(choice), showDropping });
  host.offerUpdates();
  logLine('plicora: ready');
}

void start();
