// Keys that could do two things, in headless Chromium against `plicora --serve`: the arrows belong
// to the focused control that uses them and turn the sheets everywhere else; in the presets menu
// Enter applies, only the delete button or the Delete key deletes, and a deletion can be undone.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openMadePdf, serveToBrowser, textOf, waitForText } from './harness.mjs';

async function openStory(page) {
  await openMadePdf(page, 'story.pdf', 6);
  await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
}

// Puts the focus on the control `selector`, on the page itself ('page'), or on the preview by a
// click on the sheet ('preview').
async function focus(page, selector) {
  if (selector === 'preview') await page.click('#preview-canvas');
  else if (selector === 'page') await page.evaluate(() => document.activeElement?.blur());
  else await page.focus(selector);
}

// What the focused control holds: a text field its value and caret, a box whether it is ticked,
// any other control its value; null for the page and a button.
function held(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element === document.body || element.tagName === 'BUTTON') return null;
    if (element.type === 'checkbox') return String(element.checked);
    return element.type === 'text' ? `${element.value}|${element.selectionStart}` : element.value;
  });
}

// The text of the focused menu line: an entry's name or a delete button's label.
function focusedLine(page) {
  return page.evaluate(() => document.activeElement.getAttribute('aria-label') ?? document.activeElement.textContent);
}

function presetNames(page) {
  return page.evaluate(() => Object.keys(JSON.parse(localStorage.getItem('plcwin.presets') ?? '{}')));
}

async function savePreset(page, name, format) {
  await page.selectOption('#format', format);
  await page.fill('#preset-name', name);
  await page.click('#preset-save');
}

describe('keys that could do two things', () => {
  const served = serveToBrowser();

  test('the arrows belong to the focused control that uses them, and turn the sheets elsewhere', async () => {
    const page = await served.open();
    await openStory(page);
    await page.fill('#preset-name', 'Tight');
    // What has the focus, the key pressed, what the control then holds and the sheet shown.
    const walk = [
      ['page', 'ArrowRight', null, 'Sheet 2 of 4'],
      ['preview', 'ArrowRight', null, 'Sheet 3 of 4'],
      ['#landscape', 'ArrowLeft', 'false', 'Sheet 2 of 4'],
      ['#next-sheet', 'ArrowRight', null, 'Sheet 3 of 4'],
      ['#paper', 'ArrowRight', 'legal', 'Sheet 3 of 4'],
      ['#paper', 'ArrowLeft', 'letter', 'Sheet 3 of 4'],
      ['#gutter', 'ArrowRight', '1', 'Sheet 3 of 4'],
      ['#gutter', 'ArrowLeft', '0', 'Sheet 3 of 4'],
      ['#preset-name', 'ArrowLeft', 'Tight|4', 'Sheet 3 of 4'],
      ['#preset-name', 'ArrowRight', 'Tight|5', 'Sheet 3 of 4'],
      ['page', 'ArrowLeft', null, 'Sheet 2 of 4'],
    ];
    const seen = [];
    for (const [target, key] of walk) {
      await focus(page, target);
      await page.keyboard.press(key);
      seen.push([target, key, await held(page), await textOf(page, 'sheet-label')]);
    }
    assert.deepEqual(seen, walk);
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');

    // The number fields of the grid and the number format of the page numbers: the format, its
    // status, the field, the keys, what the field then holds and the sheet shown.
    const fields = [
      ['nup', '6 pages → 3 sheet faces', '#cols', ['ArrowRight', 'ArrowLeft'], '2', 'Sheet 2 of 3'],
      ['numbers', '6 pages → 6 sheet faces', '#pn-format', ['End', 'ArrowLeft'], '{n}|2', 'Sheet 2 of 6'],
    ];
    for (const [format, status, field, keys, value, sheet] of fields) {
      await page.selectOption('#format', format);
      await waitForText(page, 'status-info', status);
      await focus(page, field);
      for (const key of keys) await page.keyboard.press(key);
      assert.deepEqual([await held(page), await textOf(page, 'sheet-label')], [value, sheet], field);
    }
    await page.close();
  });

  test('the presets menu applies by Enter, deletes by the delete button or the Delete key, and puts a deleted preset back by Undo', async () => {
    const page = await served.open();
    await openStory(page);
    for (const [name, format] of [['Wide', 'nup'], ['Cut', 'crop'], ['Small', 'mini']]) await savePreset(page, name, format);
    await page.selectOption('#format', 'booklet');
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
    await page.keyboard.press('ArrowRight');
    await waitForText(page, 'sheet-label', 'Sheet 2 of 4');

    // ↑, ↓, Home and End go from entry to entry, → to the entry's delete button, ← back; none
    // turns the sheet.
    await page.focus('#preset-btn');
    const walk = [
      ['Enter', 'Wide'],
      ['ArrowDown', 'Cut'],
      ['ArrowRight', 'Delete preset Cut'],
      ['ArrowLeft', 'Cut'],
      ['ArrowRight', 'Delete preset Cut'],
      ['ArrowDown', 'Small'],
      ['Home', 'Wide'],
      ['ArrowUp', 'Small'],
      ['End', 'Small'],
      ['ArrowUp', 'Cut'],
    ];
    for (const [key, line] of walk) {
      await page.keyboard.press(key);
      assert.equal(await focusedLine(page), line, `after ${key}`);
    }
    assert.equal(await textOf(page, 'sheet-label'), 'Sheet 2 of 4');

    // Enter applies the entry and deletes nothing.
    await page.keyboard.press('Enter');
    assert.equal(await page.isHidden('#preset-menu'), true);
    assert.deepEqual([await page.inputValue('#format'), await presetNames(page)], ['crop', ['Wide', 'Cut', 'Small']]);
    await waitForText(page, 'status-info', '6 pages → 6 sheet faces');

    // The Delete key deletes the focused entry; the menu stays open with the focus at its place.
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Delete');
    assert.deepEqual([await page.isHidden('#preset-menu'), await focusedLine(page), await presetNames(page)], [false, 'Small', ['Wide', 'Small']]);
    assert.equal(await textOf(page, 'status-info'), 'Deleted preset “Cut”.');
    assert.equal(await textOf(page, 'undo-delete'), 'Undo');

    // Undo puts it back in its place, once.
    await page.click('#undo-delete');
    assert.deepEqual([await presetNames(page), await page.locator('#undo-delete').count()], [['Wide', 'Cut', 'Small'], 0]);
    assert.equal(await textOf(page, 'status-info'), 'Restored preset “Cut”.');

    // The delete button by a click, and by Enter; the offer to undo lasts until the next action.
    await page.click('#preset-btn');
    await page.click('#preset-menu .menu-item:nth-child(1) .menu-del');
    assert.equal(await textOf(page, 'status-info'), 'Deleted preset “Wide”.');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.deepEqual([await textOf(page, 'status-info'), await presetNames(page)], ['Deleted preset “Cut”.', ['Small']]);
    await page.click('#undo-delete');
    assert.deepEqual(await presetNames(page), ['Cut', 'Small']);
    await page.click('#preset-btn');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#undo-delete').isVisible(), true);
    await page.selectOption('#format', 'booklet');
    assert.deepEqual([await page.locator('#undo-delete').count(), await presetNames(page)], [0, ['Small']]);
    await page.close();
  });
});
