// The page for keyboard and screen-reader users, in headless Chromium against `plicora --serve`:
// the accessibility rules in every main state and both themes, the look and announcement of
// failures, and the settings' explanations.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  commitNumber,
  desktopShell,
  launchBrowser,
  loggedStatuses,
  openMadePdf,
  openPage,
  seriousViolations,
  startServer,
  textOf,
  waitForText,
} from './harness.mjs';

let server;
let browser;

// An update is offered, the user accepts it, and its download never ends.
const updating = {
  launch_files: [],
  check_update: { rid: 1, version: '9.0.0', currentVersion: '2.1.1' },
  message_dialog: true,
  download_and_install: 'never',
};

async function openStory(page, format = 'booklet') {
  await openMadePdf(page, 'story.pdf', 6);
  await waitForText(page, 'status-info', /→/);
  if (format === 'booklet') return;
  const before = await textOf(page, 'status-info');
  await page.selectOption('#format', format);
  await page.waitForFunction((text) => document.getElementById('status-info').textContent !== text, before);
}

async function savePreset(page, name) {
  await page.fill('#preset-name', name);
  await page.click('#preset-save');
}

// Each main state of the window: how to reach it from a freshly loaded page.
const states = [
  ['the empty window', async () => {}],
  ['a booklet with a document', (page) => openStory(page)],
  ['an N-up grid', (page) => openStory(page, 'nup')],
  [
    'cut and stack, two-sided, with cut marks in too narrow a margin',
    async (page) => {
      await openStory(page, 'cutstack');
      await page.setChecked('#double-sided', true);
      await page.setChecked('#cut-marks', true);
      await page.evaluate(() => {
        const margin = document.getElementById('margin');
        margin.value = '3';
        margin.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await page.waitForSelector('#cut-marks-hint', { state: 'visible' });
    },
  ],
  ['step and repeat', (page) => openStory(page, 'repeat')],
  ['page numbers', (page) => openStory(page, 'numbers')],
  ['crop', (page) => openStory(page, 'crop')],
  [
    'the folded booklet',
    async (page) => {
      await openStory(page);
      await page.click('#folded-btn');
      await waitForText(page, 'sheet-label', /^Page 1 of /);
    },
  ],
  [
    'a failed imposition',
    async (page) => {
      await openStory(page, 'nup');
      await commitNumber(page, 'cols', '0');
      await waitForText(page, 'status-info', /^Imposition failed: /);
    },
  ],
  ['the recent files menu', (page) => page.click('#recent-btn'), [desktopShell, { launch_files: [] }]],
  [
    'the presets menu',
    async (page) => {
      await savePreset(page, 'Tight');
      await page.click('#preset-btn');
    },
  ],
  [
    'a deleted preset offered back',
    async (page) => {
      await savePreset(page, 'Tight');
      await page.click('#preset-btn');
      await page.click('#preset-menu .menu-del');
      await page.waitForSelector('#undo-delete');
    },
  ],
  [
    'the update dialog',
    (page) => waitForText(page, 'status-info', 'Downloading update 9.0.0…'),
    [desktopShell, updating],
  ],
  ['the help panel', (page) => page.keyboard.press('F1')],
  [
    'the narrow layout',
    async (page) => {
      await page.setViewportSize({ width: 600, height: 800 });
      await openStory(page);
    },
  ],
];

describe('the page for keyboard and screen-reader users', () => {
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('names every control, the sheet navigator and the preview for assistive technology', async () => {
    const page = await openPage(browser.context, server.url);
    await openStory(page);
    const named = [
      ['slider', 'Creep'],
      ['slider', 'Gutter'],
      ['button', 'Previous sheet'],
      ['button', 'Next sheet'],
      ['img', 'Sheet 1 of 4'],
    ];
    for (const [role, name] of named) assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, `${role} "${name}"`);
    await page.keyboard.press('ArrowRight');
    await page.getByRole('img', { name: 'Sheet 2 of 4', exact: true }).waitFor();
    await page.selectOption('#format', 'nup');
    await page.selectOption('#scale-mode', 'custom');
    for (const name of ['Scale %', 'Cell border', 'Gap between cells', 'Sheet margin']) assert.equal(await page.getByRole('slider', { name, exact: true }).count(), 1, name);
    await page.selectOption('#format', 'crop');
    assert.equal(await page.getByRole('slider', { name: 'Margin to remove', exact: true }).count(), 1);
    assert.deepEqual([await page.getAttribute('#status-info', 'role'), await page.getAttribute('#status-info', 'aria-live')], ['status', 'polite']);
    await page.close();
  });

  test('walks both menus by keyboard', async () => {
    const page = await openPage(browser.context, server.url, desktopShell, { launch_files: [] });
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      return [element.getAttribute('role'), element.getAttribute('aria-label') ?? element.textContent];
    });
    const menuState = (id) => page.evaluate((menuId) => {
      const menu = document.getElementById(menuId);
      return [menu.getAttribute('role'), menu.hidden, document.querySelector(`[aria-controls="${menuId}"]`).getAttribute('aria-expanded')];
    }, id);

    // The recent files menu holds one inert line; Enter on it closes the menu like a click does.
    await page.focus('#recent-btn');
    assert.equal(await page.getAttribute('#recent-btn', 'aria-haspopup'), 'menu');
    await page.keyboard.press('Enter');
    assert.deepEqual(await menuState('recent-menu'), ['menu', false, 'true']);
    assert.deepEqual(await focused(), ['menuitem', 'No recent files']);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-disabled')), 'true');
    await page.keyboard.press('Escape');
    assert.deepEqual(await menuState('recent-menu'), ['menu', true, 'false']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'recent-btn');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await focused(), ['menuitem', 'No recent files']);
    await page.keyboard.press('Enter');
    assert.deepEqual(await menuState('recent-menu'), ['menu', true, 'false']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'recent-btn');

    for (const [name, format] of [['Wide', 'nup'], ['Cut', 'crop']]) {
      await page.selectOption('#format', format);
      await savePreset(page, name);
    }
    await page.selectOption('#format', 'booklet');
    // The arrows go from preset to preset; a preset's delete button is beside it.
    const walk = [
      ['Space', 'Wide'],
      ['ArrowDown', 'Cut'],
      ['ArrowRight', 'Delete preset Cut'],
      ['ArrowDown', 'Wide'],
      ['End', 'Cut'],
      ['ArrowDown', 'Wide'],
      ['ArrowUp', 'Cut'],
      ['Home', 'Wide'],
      ['ArrowUp', 'Cut'],
      ['ArrowRight', 'Delete preset Cut'],
    ];
    await page.focus('#preset-btn');
    for (const [key, name] of walk) {
      await page.keyboard.press(key);
      assert.deepEqual(await focused(), ['menuitem', name], `after ${key}`);
    }
    // Deleting keeps the menu open with the focus in it.
    await page.keyboard.press('Enter');
    assert.deepEqual(await menuState('preset-menu'), ['menu', false, 'true']);
    assert.deepEqual(await focused(), ['menuitem', 'Wide']);
    await page.keyboard.press('Enter');
    assert.deepEqual(await menuState('preset-menu'), ['menu', true, 'false']);
    assert.equal(await page.inputValue('#format'), 'nup');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'preset-btn');

    // Tab closes the menu and leaves the focus on its button; the sheet keys still work in it.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    assert.deepEqual(await menuState('preset-menu'), ['menu', true, 'false']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'preset-btn');
    await page.close();
  });

  test('shows a failure in the error colour with a mark, announces it, and looks normal again after a success', async () => {
    const page = await openPage(browser.context, server.url);
    const look = () => page.evaluate(() => {
      const field = document.getElementById('status-info');
      const theme = getComputedStyle(document.documentElement);
      // The theme's colours as the browser writes computed colours.
      const probe = document.createElement('span');
      document.body.append(probe);
      const colour = (name) => {
        probe.style.color = theme.getPropertyValue(name);
        return getComputedStyle(probe).color;
      };
      const mark = getComputedStyle(field, '::before');
      const state = {
        role: field.getAttribute('role'),
        live: field.getAttribute('aria-live'),
        text: colour('--err') === getComputedStyle(field).color ? 'error colour' : colour('--muted') === getComputedStyle(field).color ? 'muted' : 'other',
        mark: mark.content === 'none' ? 'none' : mark.backgroundColor === colour('--err') ? 'error colour' : 'other',
      };
      probe.remove();
      return state;
    });
    const normal = { role: 'status', live: 'polite', text: 'muted', mark: 'none' };
    const failed = { role: 'alert', live: 'assertive', text: 'error colour', mark: 'error colour' };

    const openNotPdf = async () => {
      const chooser = page.waitForEvent('filechooser');
      await page.click('#open-btn');
      await (await chooser).setFiles({ name: 'notes.pdf', mimeType: 'application/pdf', buffer: Buffer.from('not a PDF') });
    };
    // Each failure, and a later success, in the status it shows and the look it gives.
    const steps = [
      [() => commitNumber(page, 'cols', '0'), /^Imposition failed: ./, failed],
      [() => page.keyboard.press('Control+e'), /^Fix the settings first: ./, failed],
      [() => commitNumber(page, 'cols', '2'), '6 pages → 3 sheet faces', normal],
      [openNotPdf, "Couldn't open that PDF: notes.pdf is not a PDF file.", failed],
      [() => commitNumber(page, 'cols', '3'), '6 pages → 2 sheet faces', normal],
    ];

    await openStory(page, 'nup');
    assert.deepEqual(await look(), normal);
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      for (const [act, status, expected] of steps) {
        await act();
        await waitForText(page, 'status-info', status);
        assert.deepEqual(await look(), expected, `${status} in the ${colorScheme} theme`);
      }
    }
    await page.close();
  });

  test('explains each setting in its tooltip and its description', async () => {
    const page = await openPage(browser.context, server.url);
    const explained = await page.evaluate(() =>
      [...document.querySelectorAll('.inspector select, .inspector input')].map((element) => {
        const description = document.getElementById(element.getAttribute('aria-describedby') ?? '');
        return [element.id, element.title !== '' && description?.textContent === element.title && element.closest('label')?.title !== ''];
      }),
    );
    assert.deepEqual(explained.filter(([, ok]) => !ok), []);
    assert.equal(
      await page.getAttribute('#creep', 'title'),
      'Moves the pages of the inner sheets toward the fold, so that the outer margins stay even once the booklet is trimmed.',
    );
    await page.close();
  });

  test('offers every action and every sheet by key, and names the keys in the tooltips and the keys and the formats in the help panel', async () => {
    const page = await openPage(browser.context, server.url);
    const titles = await page.evaluate(() =>
      ['open-btn', 'export-btn', 'print-btn', 'prev-sheet', 'next-sheet'].map((id) => document.getElementById(id).title),
    );
    assert.deepEqual(titles, ['Open PDF… (Ctrl+O)', 'Export PDF… (Ctrl+E)', 'Print… (Ctrl+P)', 'Previous sheet (← or Page Up)', 'Next sheet (→ or Page Down)']);

    // Export and Print do nothing before there is an output, as their buttons do: what they might
    // still say would show among the statuses that the keys below bring.
    const statuses = loggedStatuses(page);
    await page.keyboard.press('Control+e');
    await page.keyboard.press('Control+p');
    await openMadePdf(page, 'story.pdf', 6, () => page.keyboard.press('Control+o'));
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');

    const sheetKeys = [['End', 4], ['PageUp', 3], ['Home', 1], ['PageDown', 2], ['ArrowRight', 3], ['ArrowLeft', 2]];
    for (const [key, sheet] of sheetKeys) {
      await page.keyboard.press(key);
      await waitForText(page, 'sheet-label', `Sheet ${sheet} of 4`);
    }
    // In a text field Home, End and the arrows move the caret.
    await page.fill('#preset-name', 'abc');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.getElementById('preset-name').selectionStart), 1);
    assert.equal(await textOf(page, 'sheet-label'), 'Sheet 2 of 4');

    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+e');
    assert.equal((await download).suggestedFilename(), 'story-booklet.pdf');
    await page.keyboard.press('Control+p');
    await waitForText(page, 'status-info', 'Printing needs the desktop app.');
    assert.deepEqual(statuses, ['6 pages → 4 sheet faces', 'Printing needs the desktop app.']);

    await page.keyboard.press('F1');
    const help = () => page.evaluate(() => [
      document.getElementById('help-panel').open,
      [...document.querySelectorAll('#help-keys > div')].map((row) => `${row.firstChild.textContent}: ${row.lastChild.textContent}`),
    ]);
    assert.deepEqual(await help(), [true, [
      'Ctrl+O: Open a PDF',
      'Ctrl+E: Export the imposed PDF',
      'Ctrl+P: Print it',
      'Ctrl+Q: Quit Plicora (desktop program)',
      '← or Page Up: Previous sheet',
      '→ or Page Down: Next sheet',
      'Home: First sheet',
      'End: Last sheet',
      'F1: Show or hide this help',
    ]]);
    const formats = await page.evaluate(() => [...document.querySelectorAll('#help-formats dt')].map((term) => term.textContent));
    assert.deepEqual(formats, ['Booklet', 'Mini-booklet', 'N-up grid', 'Cut and stack', 'Step and repeat', 'Page numbers only', 'Crop margins']);
    await page.keyboard.press('Escape');
    assert.equal((await help())[0], false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'preset-name');
    await page.keyboard.press('F1');
    await page.keyboard.press('F1');
    assert.equal((await help())[0], false);
    await page.close();
  });

  test('asks the desktop program to quit on Ctrl+Q', async () => {
    const page = await openPage(browser.context, server.url, desktopShell, { launch_files: [] });
    await page.keyboard.press('Control+q');
    assert.ok((await page.evaluate(() => window.sentCommands)).includes('quit'));
    await page.close();
  });

  for (const [name, reach, shell = []] of states) {
    test(`has no serious or critical accessibility faults: ${name}, light and dark`, async () => {
      const page = await openPage(browser.context, server.url, ...shell);
      await reach(page);
      for (const colorScheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme });
        assert.deepEqual(await seriousViolations(page), [], `${name}, ${colorScheme} theme`);
      }
      await page.close();
    });
  }
});
