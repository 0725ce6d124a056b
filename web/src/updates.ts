// Update prompts: once per start, a little after the launch files are handled, the desktop
// program offers a newer version of itself and installs it on the user's consent. The Android
// build reads its own manifest and sends the user to the download page instead. Every failure is
// silent: the update check never interrupts the user's work.
import { invoke } from './bridge';
import { setStatus } from './status';

// The host of the web service that publishes the Android manifest and download page, set when
// the page is built (`--define PLICORA_WEB_SERVICE_HOST='"host"'`); without it there is no
// Android check.
declare const PLICORA_WEB_SERVICE_HOST: string;
const webServiceHost = typeof PLICORA_WEB_SERVICE_HOST === 'string' ? PLICORA_WEB_SERVICE_HOST : '';

const UPDATE_CHECK_DELAY_MS = 3500;

// What the host's update service offers (its other fields are not used here).
interface UpdateRecord {
  rid: number;
  version: string;
  currentVersion: string;
}

// The desktop program's services that the flows use; tests replace them.
export interface UpdateShell {
  isAndroid: boolean;
  webServiceHost: string;
  invoke: typeof invoke;
  setStatus: (text: string) => void;
  fetch: (url: string) => Promise<Response>;
  startTimer: (callback: () => void, delayMs: number) => void;
}

const pageShell: UpdateShell = {
  // Decided once, when the page loads.
  isAndroid: typeof navigator !== 'undefined' && /android/i.test(navigator.userAgent),
  webServiceHost,
  invoke,
  setStatus,
  fetch: (url) => fetch(url),
  startTimer: (callback, delayMs) => void setTimeout(callback, delayMs),
};

// Each dotted part read as a base-10 integer the way parseInt reads it (leading blanks and a
// sign allowed, trailing text ignored, no digits at all counting as 0); missing parts count as 0.
export function isNewerVersion(a: string, b: string): boolean {
  const partsA = a.split('.').map(versionNumber);
  const partsB = b.split('.').map(versionNumber);
  for (let i = 0; i < Math.max(partsA.length, partsB.length); i++) {
    const numberA = partsA[i] ?? 0;
    const numberB = partsB[i] ?? 0;
    if (numberA !== numberB) return numberA > numberB;
  }
  return false;
}

function versionNumber(part: string): number {
  const value = Number.parseInt(part, 10);
  return Number.isNaN(value) ? 0 : value;
}

function ignoreFailure(pending: Promise<unknown>): Promise<void> {
  return pending.then(
    () => undefined,
    () => undefined,
  );
}

function askQuestion(shell: UpdateShell, message: string, okLabel: string): Promise<boolean> {
  return shell.invoke<boolean>('message_dialog', {
    message,
    title: 'Update available',
    kind: 'info',
    okLabel,
    cancelLabel: 'Later',
  });
}

// The desktop flow: the host checks, downloads and verifies, hands the package to the desktop's
// software installer and ends the program; the next start is the new version. Nothing is asked of
// the host after that. The status keeps its last text whatever happens.
export async function checkForUpdate(shell: UpdateShell = pageShell): Promise<void> {
  try {
    const update = await shell.invoke<UpdateRecord | null>('check_update');
    if (!update) return;
    const install = await askQuestion(
      shell,
      `Plicora ${update.version} is available (you have ${update.currentVersion}). Install and restart now?`,
      'Install',
    );
    if (install !== true) return;
    shell.setStatus(`Downloading update ${update.version}…`);
    void ignoreFailure(shell.invoke('set_progress', { state: 'indeterminate' }));
    try {
      await shell.invoke('download_and_install', { rid: update.rid });
    } finally {
      await ignoreFailure(shell.invoke('set_progress', { state: 'none' }));
    }
  } catch (error) {
    console.warn('plicora: update check ended', error);
  }
}

// The Android flow: the page reads the manifest itself and opens the download in the browser.
export async function checkForAndroidUpdate(shell: UpdateShell = pageShell): Promise<void> {
  if (!shell.webServiceHost) return;
  const origin = `https://${shell.webServiceHost}`;
  try {
    const [programVersion, response] = await Promise.all([
      shell.invoke<string>('app_version'),
      shell.fetch(`${origin}/dl/android/latest.json`),
    ]);
    if (!response.ok) return;
    const manifest: unknown = await response.json();
    if (typeof manifest !== 'object' || manifest === null) return;
    const { version, url } = manifest as { version?: unknown; url?: unknown };
    if (typeof version !== 'string' || !isNewerVersion(version, programVersion)) return;
    const download = await askQuestion(
      shell,
      `Plicora ${version} is available (you have ${programVersion}). Download the update? You'll confirm the install when the download finishes.`,
      'Download',
    );
    if (download !== true) return;
    void ignoreFailure(shell.invoke('open_url', { url: typeof url === 'string' ? url : `${origin}/dl/android` }));
  } catch (error) {
    console.warn('plicora: update check ended', error);
  }
}

let scheduled = false;

// Starts the one update check of this start (the desktop program's host asks for it).
export function scheduleUpdateCheck(shell: UpdateShell = pageShell): void {
  if (scheduled) return;
  scheduled = true;
  shell.startTimer(() => void (shell.isAndroid ? checkForAndroidUpdate(shell) : checkForUpdate(shell)), UPDATE_CHECK_DELAY_MS);
}
