// What stands around the sheet, in headless Chromium against `plicora --serve`: the sign that the
// sheet shown is out of date, the Folded button that stays under the pointer, the toolbar menus'
// tooltips and the Recent menu where it can work, and the drop hint's drawing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { commitNumber, desktopShell, openMadePdf, serveToBrowser, waitForText } from './harness.mjs';

// Whether the preview is dimmed, and the note over it when it shows.
function staleness(page) {
  return page.evaluate(() => {
    const note = document.getElementById('stale-note');
    return [document.getElementById('preview').classList.contains('stale'), note.hidden ? null : note.textContent];
  });
}

async function box(page, selector) {
  const { x, y, width, height } = await page.locator(selector).boundingBox();
  return { x, y, width, height };
}

describe('around the sheet', () => {
  const served = serveToBrowser();

  test('after a failed plan the sheet shown is dimmed under a note until a change imposes again', async () => {
    const page = await served.open();
    await openMadePdf(page, 'story.pdf', 6);
    await page.selectOption('#format', 'nup');
    await waitForText(page, 'status-info', '6 pages → 3 sheet faces');
    const stale = [true, 'This sheet is from before the last change.'];
    const steps = [
      [() => commitNumber(page, 'cols', '0'), /^Imposition failed: /, stale],
      [() => commitNumber(page, 'rows', '0'), /^Imposition failed: /, stale],
      [() => commitNumber(page, 'cols', '3'), /^Imposition failed: /, stale],
      [() => commitNumber(page, 'rows', '1'), '6 pages → 2 sheet faces', [false, null]],
    ];
    assert.deepEqual(await staleness(page), [false, null]);
    for (const [act, status, expected] of steps) {
      await act();
      await waitForText(page, 'status-info', status);
      assert.deepEqual(await staleness(page), expected, String(status));
    }
    await page.close();
  });

  for (const [format, pages] of [['booklet', 8], ['mini', 16]]) {
    test(`the Folded button keeps its place and width when toggled: ${format}`, async () => {
      const page = await served.open();
      await page.selectOption('#format', format);
      await openMadePdf(page, 'story.pdf', pages);
      await waitForText(page, 'status-info', /→/);
      const unfolded = await box(page, '#folded-btn');
      await page.click('#folded-btn');
      await waitForText(page, 'sheet-label', /^Page 1 of /);
      await page.waitForSelector('#preview-canvas[data-spread-drawn]');
      assert.deepEqual(await box(page, '#folded-btn'), unfolded, 'folded');
      await page.click('#folded-btn');
      await waitForText(page, 'sheet-label', /^Sheet 1 of /);
      await page.waitForSelector('#preview-canvas[data-face-drawn]');
      assert.deepEqual(await box(page, '#folded-btn'), unfolded, 'unfolded again');
      await page.close();
    });
  }

  test('a toolbar menu\'s tooltip is put away while the menu is open', async () => {
    const page = await served.open(desktopShell, { launch_files: [] });
    const titles = () => page.evaluate(() => ['recent-btn', 'preset-btn'].map((id) => document.getElementById(id).getAttribute('title')));
    const closed = ['The documents you opened lately.', 'Settings you saved under a name, to use again or delete.'];
    const steps = [
      [() => page.click('#recent-btn'), [null, closed[1]]],
      [() => page.click('#preset-btn'), [closed[0], null]],
      [() => page.click('#stage'), closed],
      [() => page.click('#recent-btn'), [null, closed[1]]],
      [() => page.click('#recent-btn'), closed],
    ];
    assert.deepEqual(await titles(), closed);
    for (const [act, expected] of steps) {
      await act();
      assert.deepEqual(await titles(), expected);
    }
    await page.close();
  });

  test('the Recent menu is offered where documents open by their paths: in the desktop program, not in a browser', async () => {
    const shown = [];
    for (const shell of [[], [desktopShell, { launch_files: [] }]]) {
      const page = await served.open(...shell);
      shown.push(await page.isVisible('#recent-btn'));
      await page.close();
    }
    assert.deepEqual(shown, [false, true]);
  });

  test('the drop hint draws its pictures, needing no font for them', async () => {
    const page = await served.open();
    const art = await page.evaluate(() => {
      const element = document.querySelector('#drop-hint .drop-art');
      return [element.tagName, element.textContent.trim(), element.querySelectorAll('path').length];
    });
    assert.deepEqual(art, ['svg', '', 4]);
    const { width, height } = await box(page, '#drop-hint .drop-art');
    assert.deepEqual([width, height], [132, 48]);
    await page.close();
  });
});
