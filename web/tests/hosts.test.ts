import assert from 'node:assert/strict';
import { test } from 'node:test';
import { invoke } from '../src/bridge';
import { DesktopHost, type Bridge } from '../src/desktopHost';
import { DuplexTestDelivery } from '../src/duplexTest';
import { HostCommandError, type DocumentChoice } from '../src/host';
import { defaultSettings, replaceSettings } from '../src/settings';
import { WorkIndicator } from '../src/workIndicator';
import { fakeCommands, type Answer } from './fakeCommands';
import { fakeElements, statusText } from './fakePage';

const settle = () => new Promise((resolve) => setImmediate(resolve));

// A desktop bridge whose commands answer from the table; its event handlers are recorded.
function fakeBridge(answers: Record<string, Answer>) {
  const commands = fakeCommands(answers);
  const events = new Map<string, (payload: unknown) => void>();
  const bridge: Bridge = { invoke: commands.invoke, listen: (name, handler) => void events.set(name, handler) };
  return { ...commands, bridge, events };
}

test('a failed bridge command is a HostCommandError with the command and the host text', async () => {
  const rejections: [unknown, string][] = [
    [new Error('no application is registered to print or open PDF files'), 'no application is registered to print or open PDF files'],
    ['a plain text', 'a plain text'],
  ];
  for (const [rejection, message] of rejections) {
    Object.assign(globalThis, { window: { webkit: { messageHandlers: { plicora: { postMessage: () => Promise.reject(rejection) } } } } });
    await assert.rejects(invoke('print_file', { path: '/tmp/a.pdf' }), (error) => {
      assert.ok(error instanceof HostCommandError);
      assert.deepEqual([error.command, error.message, error.name], ['print_file', message, 'HostCommandError']);
      return true;
    });
  }
  Object.assign(globalThis, { window: undefined });
});

test('the desktop host keeps documents under handles, asks for face plans and releases each document once its last lease ends', async () => {
  const plan = { sheets: 4, unchanged: false, faces: [{ sheet: 2, width: 792, height: 612, items: [] }] };
  const fake = fakeBridge({
    open_document: () => ({ handle: 1, pages: 6, mixedSizes: true, url: 'plicora://localhost/output/1.pdf', size: 4000 }),
    impose: () => ({ handle: 2, url: 'plicora://localhost/output/2.pdf', size: 900 }),
    plan: () => plan,
    release: () => null,
  });
  const host = new DesktopHost(fake.bridge);
  const choice = host.documentAt('/home/me/story.pdf');
  assert.deepEqual([choice.name, choice.path], ['story.pdf', '/home/me/story.pdf']);
  const source = await choice.load();
  assert.deepEqual([source.value.pages, source.value.mixedSizes], [6, true]);
  // The preview's renderer reads the opened document where the host serves it.
  assert.deepEqual(source.value.previewSource(), { url: 'plicora://localhost/output/1.pdf', size: 4000 });
  const steps = [{ layout: 'numbers', options: { startAt: 1 } }, { layout: 'booklet', options: {} }] as const;
  assert.deepEqual(await host.plan(source.value, steps, [2]), plan);
  assert.deepEqual(await host.plan(source.value, steps.slice(1)), plan);
  const output = await host.impose(source.value, { layout: 'nup', options: { cols: 2 } });
  const shown = output.share();
  output.release();
  source.release();
  shown.release();
  await settle();
  assert.deepEqual(fake.calls, [
    ['open_document', { path: '/home/me/story.pdf' }],
    ['plan', { source: 1, steps, sheets: [2] }],
    ['plan', { source: 1, steps: steps.slice(1) }],
    ['impose', { source: 1, layout: 'nup', options: { cols: 2 } }],
    ['release', { handle: 1 }],
    ['release', { handle: 2 }],
  ]);
});

test('a face plan that is none is refused', async () => {
  const host = new DesktopHost(fakeBridge({ open_document: () => ({ handle: 1, pages: 6 }), plan: () => ({ faces: [] }) }).bridge);
  const source = await host.documentAt('/a.pdf').load();
  await assert.rejects(host.plan(source.value, []), { message: 'the host answered no face plan' });
});

test('the desktop host saves and prints through its dialogs', async () => {
  const cases: [string | null, string | null, string[]][] = [
    ['/home/me/out/story-booklet.pdf', 'story-booklet.pdf', ['save_dialog', 'export_output']],
    [null, null, ['save_dialog']],
    ['', null, ['save_dialog']],
  ];
  for (const [chosen, reported, commands] of cases) {
    const fake = fakeBridge({ open_document: () => ({ handle: 4, pages: 2 }), save_dialog: () => chosen, export_output: () => null });
    const host = new DesktopHost(fake.bridge);
    const document = (await host.documentAt('/a.pdf').load()).value;
    assert.equal(await host.saveOutput(document, 'a-booklet.pdf'), reported);
    assert.deepEqual(fake.commands().slice(1), commands);
  }
  // The host answers the way the file went.
  for (const [answer, route] of [
    ['print_dialog', 'dialog'],
    ['pdf_application', 'application'],
  ]) {
    const fake = fakeBridge({
      open_document: () => ({ handle: 4, pages: 2 }),
      write_print_file: () => '/tmp/plicora/a-booklet.pdf',
      print_file: () => answer,
    });
    const host = new DesktopHost(fake.bridge);
    assert.equal(await host.printOutput((await host.documentAt('/a.pdf').load()).value, 'a-booklet.pdf'), route);
    assert.deepEqual(fake.calls.slice(1), [
      ['write_print_file', { handle: 4, name: 'a-booklet.pdf' }],
      ['print_file', { path: '/tmp/plicora/a-booklet.pdf' }],
    ]);
  }
});

test('the duplex test sheet of the settings on screen is made, printed and released through the bridge', async () => {
  const fake = fakeBridge({
    duplex_test_sheet: () => ({ handle: 7, url: 'plicora://localhost/output/7.pdf', size: 300 }),
    write_print_file: () => '/tmp/plicora/duplex-test.pdf',
    print_file: () => null,
    release: () => null,
  });
  const elements = fakeElements();
  replaceSettings({ ...defaultSettings(), paper: 'a4', landscape: true, binding: 'right', signaturePages: 8, creepPt: 0.5, flipBacks: true });
  await new DuplexTestDelivery(new DesktopHost(fake.bridge), new WorkIndicator()).deliver();
  assert.deepEqual(fake.calls, [
    ['duplex_test_sheet', { options: {
      paper: 'a4', landscape: true, binding: 'right', signaturePages: 8, creepPt: 0.5, gutterPt: 0, flipBacks: true,
      manualDuplex: false, prependBlank: false, cropMarks: false, mirror: false, sourceBox: 'media', autoRotate: false,
    } }],
    ['write_print_file', { handle: 7, name: 'duplex-test.pdf' }],
    ['print_file', { path: '/tmp/plicora/duplex-test.pdf' }],
    ['release', { handle: 7 }],
  ]);
  assert.equal(statusText(elements), 'Sent to the system print dialog. Choose two-sided, flip on short edge.');
  replaceSettings(defaultSettings());
});

test('the desktop host hands over the launch files, later starts and drops', async () => {
  const fake = fakeBridge({ launch_files: () => ['/a.pdf', '/b.pdf'] });
  const host = new DesktopHost(fake.bridge);
  const opened: string[] = [];
  const dropping: boolean[] = [];
  await host.start({
    open: async (choice: DocumentChoice) => void opened.push(choice.path ?? ''),
    showDropping: (shown) => void dropping.push(shown),
  });
  fake.events.get('open-files')?.(['/c.pdf']);
  fake.events.get('open-files')?.([]);
  const drags: unknown[] = [
    { type: 'enter', paths: ['/d.txt'] },
    { type: 'over', paths: [] },
    { type: 'drop', paths: ['/notes.txt', '/Flyer.PDF'] },
    { type: 'leave', paths: [] },
    null,
  ];
  for (const drag of drags) fake.events.get('drag-drop')?.(drag);
  await settle();
  assert.deepEqual(opened, ['/a.pdf', '/c.pdf', '/Flyer.PDF']);
  assert.deepEqual(dropping, [true, true, false, false, false]);
});
