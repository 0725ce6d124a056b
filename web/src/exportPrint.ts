// Delivering the current output: Export saves it where the user chooses, Print hands a copy to the
// system's print dialog. Both name the file after the document and the format.
import { inShell, invoke } from './bridge';
import type { EngineDocument } from './engine';
import { lastPathComponent, outputFileName as nameFor } from './names';
import { currentDocument } from './pipeline';
import { currentSettings } from './settings';
import { reportFailure, setStatus } from './status';

const DOWNLOAD_LINK_LIFETIME_MS = 10000;

export function outputFileName(): string {
  return nameFor(currentDocument().name, currentSettings());
}

// Shows a system notification when the program may; every failure is silent.
export async function notify(title: string, body: string): Promise<void> {
  if (!inShell) return;
  try {
    if ((await invoke('notification_permission')) === 'granted') await invoke('notify', { title, body });
  } catch (error) {
    console.warn('plicora: notification failed', error);
  }
}

function download(bytes: Uint8Array<ArrayBuffer>, name: string): void {
  const address = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(address), DOWNLOAD_LINK_LIFETIME_MS);
}

async function exportThroughHost(output: EngineDocument & { kind: 'handle' }, name: string): Promise<void> {
  const path = await invoke<string | null>('save_dialog', { defaultName: name });
  if (typeof path !== 'string' || path === '') return;
  await invoke('export_output', { handle: output.handle, path });
  const file = lastPathComponent(path);
  setStatus(`Exported ${file}`);
  void notify('Booklet exported', `${file} is ready to print.`);
}

export async function exportOutput(): Promise<void> {
  const output = currentDocument().output;
  if (!output) return;
  try {
    if (output.kind === 'bytes') download(output.bytes, outputFileName());
    else await exportThroughHost(output, outputFileName());
  } catch (error) {
    reportFailure('Export failed', error);
  }
}

export async function printOutput(): Promise<void> {
  const output = currentDocument().output;
  if (!output) return;
  if (!inShell || output.kind !== 'handle') {
    setStatus('Printing needs the desktop app.');
    return;
  }
  try {
    const path = await invoke<string>('write_print_file', { handle: output.handle, name: outputFileName() });
    await invoke('print_file', { path });
    setStatus('Sent to the system print dialog. Choose two-sided, flip on short edge.');
  } catch (error) {
    reportFailure('Print failed', error);
  }
}
