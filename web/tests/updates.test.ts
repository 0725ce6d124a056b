import assert from 'node:assert/strict';
import { test } from 'node:test';
import { HostCommandError } from '../src/host';
import { checkForAndroidUpdate, checkForUpdate, isNewerVersion, scheduleUpdateCheck, type UpdateShell } from '../src/updates';
import { fakeCommands, type Answer } from './fakeCommands';

// A shell whose commands answer as the test says; every command, status and timer is recorded.
function fakeShell(answers: Record<string, Answer>, page: Partial<UpdateShell> = {}) {
  const commands = fakeCommands(answers);
  const statuses: string[] = [];
  const fetched: string[] = [];
  const timers: { callback: () => void; delayMs: number }[] = [];
  const shell: UpdateShell = {
    isAndroid: false,
    webServiceHost: '',
    invoke: commands.invoke,
    setStatus: (text) => void statuses.push(text),
    fetch: async (url) => {
      fetched.push(url);
      throw new TypeError('network unavailable');
    },
    startTimer: (callback, delayMs) => void timers.push({ callback, delayMs }),
    ...page,
  };
  return { shell, calls: commands.calls, statuses, fetched, timers, commands: commands.commands };
}

const offer = { rid: 7, version: '2.2.0', currentVersion: '2.1.1', date: null, body: null, rawJson: {} };
const fails = (message: string) => (): Promise<never> => Promise.reject(new HostCommandError('command', message));
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('isNewerVersion compares dotted numbers part by part', () => {
  const cases: [string, string, boolean][] = [
    ['2.1.10', '2.1.9', true],
    ['2.1.9', '2.1.10', false],
    ['2.2.0', '2.1.1', true],
    ['2.1.1', '2.1.1', false],
    ['2.1', '2.1.0', false],
    ['2.1.0', '2.1', false],
    ['2.1.1', '2.1', true],
    ['3', '2.9.9', true],
    ['2.1.0-beta', '2.1.0', false],
    ['2.1.1-beta', '2.1.0', true],
    [' 2.2', '2.1', true],
    ['+2.2', '2.1', true],
    ['-1.0', '0.0', false],
    ['v3.0.0', '2.0.0', false],
    ['', '0', false],
  ];
  for (const [a, b, newer] of cases) assert.equal(isNewerVersion(a, b), newer, `${a} newer than ${b}`);
});

// The host ends the program once download_and_install has answered: the flow asks nothing after.
test('on consent the update is downloaded and handed to the installer, and the flow ends there', async () => {
  const fake = fakeShell({
    check_update: () => offer,
    message_dialog: () => true,
    set_progress: () => null,
    download_and_install: () => null,
  });
  await checkForUpdate(fake.shell);
  assert.deepEqual(fake.calls, [
    ['check_update', {}],
    [
      'message_dialog',
      {
        message: 'Plicora 2.2.0 is available (you have 2.1.1). Install and restart now?',
        title: 'Update available',
        kind: 'info',
        okLabel: 'Install',
        cancelLabel: 'Later',
      },
    ],
    ['set_progress', { state: 'indeterminate' }],
    ['download_and_install', { rid: 7 }],
    ['set_progress', { state: 'none' }],
  ]);
  assert.deepEqual(fake.statuses, ['Downloading update 2.2.0…']);
});

test('no update, "Later" and a failed check each end the flow quietly', async () => {
  const cases: [Record<string, Answer>, string[]][] = [
    [{ check_update: () => null }, ['check_update']],
    [{ check_update: () => offer, message_dialog: () => false }, ['check_update', 'message_dialog']],
    [{ check_update: fails('Could not fetch a valid release JSON from the remote') }, ['check_update']],
    [{ check_update: () => offer, message_dialog: fails('no dialog') }, ['check_update', 'message_dialog']],
  ];
  for (const [answers, commands] of cases) {
    const fake = fakeShell(answers);
    await checkForUpdate(fake.shell);
    assert.deepEqual(fake.commands(), commands);
    assert.deepEqual(fake.statuses, []);
  }
});

test('a failed download keeps the status and returns the progress indicator to none', async () => {
  const fake = fakeShell({
    check_update: () => offer,
    message_dialog: () => true,
    set_progress: () => null,
    download_and_install: fails('The signature verification failed'),
  });
  await checkForUpdate(fake.shell);
  assert.deepEqual(fake.commands(), ['check_update', 'message_dialog', 'set_progress', 'download_and_install', 'set_progress']);
  assert.deepEqual(fake.calls.at(-1), ['set_progress', { state: 'none' }]);
  assert.deepEqual(fake.statuses, ['Downloading update 2.2.0…']);
});

test('a progress indicator that fails does not stop the install', async () => {
  const fake = fakeShell({
    check_update: () => offer,
    message_dialog: () => true,
    set_progress: fails('no launcher'),
    download_and_install: () => null,
  });
  await checkForUpdate(fake.shell);
  assert.deepEqual(fake.commands(), ['check_update', 'message_dialog', 'set_progress', 'download_and_install', 'set_progress']);
});

// The Android manifest as the web service would answer.
function androidShell(status: number, manifest: unknown, answers: Record<string, Answer> = {}) {
  const fake = fakeShell(
    { app_version: () => '2.1.1', message_dialog: () => true, open_url: () => null, ...answers },
    { isAndroid: true, webServiceHost: 'plicora.example' },
  );
  fake.shell.fetch = async (url) => {
    fake.fetched.push(url);
    return new Response(typeof manifest === 'string' ? manifest : JSON.stringify(manifest), { status });
  };
  return fake;
}

test('on Android a newer version opens its download page in the browser', async () => {
  const withUrl = androidShell(200, { version: '2.2.0', url: 'https://plicora.example/dl/android/2.2.0.apk' });
  await checkForAndroidUpdate(withUrl.shell);
  assert.deepEqual(withUrl.fetched, ['https://plicora.example/dl/android/latest.json']);
  assert.deepEqual(withUrl.calls.slice(1), [
    [
      'message_dialog',
      {
        message:
          "Plicora 2.2.0 is available (you have 2.1.1). Download the update? You'll confirm the install when the download finishes.",
        title: 'Update available',
        kind: 'info',
        okLabel: 'Download',
        cancelLabel: 'Later',
      },
    ],
    ['open_url', { url: 'https://plicora.example/dl/android/2.2.0.apk' }],
  ]);

  const withoutUrl = androidShell(200, { version: '2.1.2', url: 42 });
  await checkForAndroidUpdate(withoutUrl.shell);
  assert.deepEqual(withoutUrl.calls.at(-1), ['open_url', { url: 'https://plicora.example/dl/android' }]);
});

test('on Android nothing is offered without a newer, readable manifest or after "Later"', async () => {
  const cases: [number, unknown, Record<string, Answer>, string[]][] = [
    [200, { version: '2.1.1' }, {}, ['app_version']],
    [200, { version: '2.0.9', url: 'https://x.example' }, {}, ['app_version']],
    [404, { version: '9.0.0' }, {}, ['app_version']],
    [200, 'not json', {}, ['app_version']],
    [200, ['2.2.0'], {}, ['app_version']],
    [200, { version: 3 }, {}, ['app_version']],
    [200, { version: '2.2.0' }, { message_dialog: () => false }, ['app_version', 'message_dialog']],
    [200, { version: '2.2.0' }, { app_version: fails('no version') }, ['app_version']],
  ];
  for (const [status, manifest, answers, commands] of cases) {
    const fake = androidShell(status, manifest, answers);
    await checkForAndroidUpdate(fake.shell);
    assert.deepEqual(fake.commands(), commands, JSON.stringify(manifest));
  }
  const unconfigured = fakeShell({}, { isAndroid: true });
  await checkForAndroidUpdate(unconfigured.shell);
  assert.deepEqual([unconfigured.fetched, unconfigured.calls], [[], []]);
});

test('the check is scheduled once, 3500 ms after start-up', async () => {
  const desktop = fakeShell({ check_update: () => null });
  scheduleUpdateCheck(desktop.shell);
  scheduleUpdateCheck(desktop.shell);
  assert.deepEqual(desktop.timers.map(({ delayMs }) => delayMs), [3500]);
  assert.deepEqual(desktop.calls, []);
  desktop.timers[0].callback();
  await settle();
  assert.deepEqual(desktop.commands(), ['check_update']);
});
