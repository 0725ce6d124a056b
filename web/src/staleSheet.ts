// The sign that the sheet on the stage no longer matches the settings: after a failed plan the
// preview is dimmed under a note, until a plan succeeds again.
import { ui } from './elements';

export function showSheetStale(stale: boolean): void {
  ui.preview.classList.toggle('stale', stale);
  ui.staleNote.hidden = !stale;
}
