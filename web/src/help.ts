// Plain-language help: what each setting does, for someone who has never folded a booklet or cut
// a stack, and the help panel that lists the keys and the formats. Each setting's text is its
// control's tooltip and, through a hidden copy, its description for screen readers.
import { CUT_MARK_ROOM_PT, MARGIN_FOR_CUT_MARKS_PT } from './cutMarks';

const ONE_POINT = '72 points make an inch, about 25 mm';

// Each format as the Format list names it, and what it makes: the Format list's tooltip and the
// help panel's list of formats.
export const formatHelp: readonly [string, string][] = [
  ['Booklet', 'sheets printed on both sides, folded once down the middle and stapled along the fold.'],
  ['Mini-booklet', 'eight small pages on one sheet, folded twice.'],
  ['N-up grid', 'several pages side by side on each sheet.'],
  [
    'Cut and stack',
    'several pages on each sheet, ordered so that the printed stack, cut apart and its piles laid on each other, ' +
      'reads in order: numbered tickets, cards, vouchers.',
  ],
  ['Step and repeat', 'each page copied into every place on a sheet of its own, to cut out many of the same card or label.'],
  ['Page numbers only', 'your document with numbers added to its pages.'],
  ['Crop margins', 'your document with a strip cut from every edge.'],
];

export const controlHelp: Readonly<Record<string, string>> = {
  'format': ['What to make from your PDF:', ...formatHelp.map(([format, makes]) => `${format}: ${makes}`)].join('\n'),
  'paper': 'The paper you will print on: every sheet of the result has this size.',
  'landscape':
    'Turns the sheet, never your pages. A booklet or mini-booklet sheet normally lies wide; ticked, it stands tall. ' +
    'A sheet of the grid formats (N-up, cut and stack, step and repeat) normally stands tall; ticked, it lies wide. ' +
    'The pages are scaled to fit either way.',
  'auto-rotate':
    'Turns a page a quarter turn when its shape does not match its place on the sheet, such as a wide table in a tall report, ' +
    'so that it fills its place instead of shrinking. Square pages are never turned.',
  'binding':
    'The side the finished booklet opens from. Left for languages read left to right; ' +
    'right for right-to-left languages such as Arabic or Hebrew.',
  'signature':
    'A thick booklet folds badly as one stack. This splits it into groups of sheets (signatures) of this many pages: ' +
    'each group is folded on its own and the groups are stacked in order, as in a sewn book.',
  'creep':
    'Moves the pages of the inner sheets toward the fold, so that the outer margins stay even once the booklet is trimmed.',
  'gutter': 'Extra space at the fold, between the two pages of a sheet.',
  'flip-backs': 'Turns every back face by 180° for printers that can only flip on the long edge.',
  'manual-duplex': 'For printers without two-sided printing: all fronts first, then the backs in reverse order.',
  'duplex-test-btn':
    'Prints one sheet on both sides to learn how your printer turns the paper. ' +
    'If the arrow on the back points the other way than the one on the front, switch Flip backs upside-down (on if it is off, off if it is on) or choose the other flip edge.',
  'prepend-blank':
    'Puts an empty page in front of your first page: the booklet gets a blank cover, ' +
    'and pages that were on the left move to the right.',
  'cols': 'How many pages stand side by side on each sheet.',
  'rows': 'How many rows of pages each sheet holds.',
  'direction':
    'The order in which your pages fill a sheet: along the top row and then the rows below, as you read, ' +
    'or down the first column and then the columns to its right.',
  'scale-mode': [
    'How big each page is drawn in its place on the sheet:',
    'Fit: as large as it can be while the whole page shows.',
    'Fit width: as wide as its place; a tall page may reach beyond it.',
    'Actual size: not made smaller or larger; a big page may cover its neighbours.',
    'Custom…: the percentage you choose below.',
  ].join('\n'),
  'scale-percent': 'The size of each page, as a percentage of its own size: 100% is its real size.',
  'cell-border': `Draws a grey frame of this thickness around each page on the sheet; 0 draws none (${ONE_POINT}).`,
  'gap':
    'Empty paper between neighbouring pages on the sheet. With a gap you cut on both sides of it, ' +
    `so a cut a little off the line trims blank paper rather than a page; 0 puts the pages edge to edge (${ONE_POINT}).`,
  'margin':
    'An empty border around the whole sheet that no page reaches. Most printers cannot print right to the edge of the paper, ' +
    `and cut marks are drawn in this border, so they need at least ${CUT_MARK_ROOM_PT} points of it (${ONE_POINT}).`,
  'double-sided':
    'Prints on both sides of the paper: your pages are taken in pairs, the first of each pair on the front ' +
    'and the second on the back, right behind it, so that every piece you cut out has its own front and back. ' +
    'Print it two-sided: after printing, the status line says which edge to flip on.',
  'pn-position': [
    'Where the number goes on each page:',
    'Outer: on the outside edge, away from the spine (right on right-hand pages, left on left-hand pages).',
    'Inner: on the edge next to the spine.',
    'The first page counts as a right-hand page.',
  ].join('\n'),
  'pn-start': 'The number printed on the first numbered page.',
  'pn-skip': 'How many pages at the start get no number, such as a cover or a title page.',
  'pn-size': `The size of the numbers' type, in points (${ONE_POINT}; book text is about 10).`,
  'pn-margin': `How far the number stays from the edge of the page, in points (${ONE_POINT}).`,
  'pn-format':
    'The text printed on each page: {n} becomes the page number and {total} the count of numbered pages, ' +
    'so “{n} of {total}” prints “3 of 12”.',
  'crop-marks': 'Draws short lines at the corners of each sheet that show where its edges are, as a guide for cutting.',
  'cut-marks':
    'Draws short black lines in the border around the sheet, in line with every cut between the pages: ' +
    'lay a ruler or the cutter\'s blade across each pair of lines and cut the whole stack there. ' +
    `They are drawn in the sheet margin, which this sets to ${MARGIN_FOR_CUT_MARKS_PT} points when it is narrower than they need.`,
  'mirror':
    'Prints every sheet as its mirror image, for film or printing plates made from the back. Leave it off for paper.',
  'source-box': [
    'Which part of each page is placed on the sheet:',
    'Media box: the whole page as stored in the file.',
    'Crop box: the part a PDF viewer shows.',
    'Trim box: the finished page after cutting.',
    'Bleed box: the finished page with the extra print that runs past the cut.',
    'Art box: the part that holds the page\'s content.',
  ].join('\n'),
  'chain-numbers':
    'Adds page numbers to your pages first, as set for the Page numbers format, and then makes the booklet from them.',
  'crop-margin': `How much to cut from every edge of every page, in points (${ONE_POINT}; 18 points are about 6 mm).`,
  'preset-name': 'A name for the current settings, to bring them all back later from the Presets menu.',
  'preset-save': 'Keeps the current settings under the name typed beside this button.',
  'recent-btn': 'The documents you opened lately.',
  'preset-btn': 'Settings you saved under a name, to use again or delete.',
  'folded-btn':
    'Shows the booklet as its reader will hold it once the printed sheets are folded: the cover, each pair of facing pages, the back cover. ' +
    'It is cut from the printed sheets themselves, so a page out of order or upside down shows here. The arrows then turn the pages.',
  'sheet-side': 'The side of the paper this face is printed on, counting the sheets in the order they come out of the printer.',
};

function elementById(id: string): HTMLElement {
  const element = document.getElementById(id);
  if (!element) throw new Error(`the page has no element "${id}"`);
  return element;
}

// The tooltip shows over the whole field (its label text too); the description is read with the
// control itself.
export function installHelp(): void {
  const descriptions = document.createElement('div');
  descriptions.hidden = true;
  for (const [id, text] of Object.entries(controlHelp)) {
    const element = elementById(id);
    const description = document.createElement('span');
    description.id = `${id}-help`;
    description.textContent = text;
    descriptions.append(description);
    element.title = text;
    element.setAttribute('aria-describedby', description.id);
    const field = element.closest('label');
    if (field) field.title = text;
  }
  document.body.append(descriptions);
}

// The help panel (F1): a dialog over the window; Escape, its Close button or F1 again close it,
// and the focus goes back where it was.
function helpPanel(): HTMLDialogElement {
  return elementById('help-panel') as HTMLDialogElement;
}

// A list's rows: each term, in the element that `term` makes of it, then its description.
function definitionRows(rows: readonly [string, string][], term: (text: string) => Node): HTMLElement[] {
  return rows.map(([name, text]) => {
    const row = document.createElement('div');
    const title = document.createElement('dt');
    title.append(term(name));
    const description = document.createElement('dd');
    description.textContent = text;
    row.append(title, description);
    return row;
  });
}

function keyName(keys: string): Node {
  const element = document.createElement('kbd');
  element.textContent = keys;
  return element;
}

function sentence(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// The keys, one row per action (its keys, then what it does), and the formats with what each makes.
export function fillHelpPanel(keyRows: [string, string][]): void {
  elementById('help-keys').replaceChildren(...definitionRows(keyRows, keyName));
  const formats = formatHelp.map(([format, makes]): [string, string] => [format, sentence(makes)]);
  elementById('help-formats').replaceChildren(...definitionRows(formats, (format) => document.createTextNode(format)));
  elementById('help-close').addEventListener('click', () => helpPanel().close());
}

let focusBeforeHelp: HTMLElement | null = null;

export function toggleHelpPanel(): void {
  const panel = helpPanel();
  if (panel.open) {
    panel.close();
    return;
  }
  focusBeforeHelp = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  panel.addEventListener('close', () => focusBeforeHelp?.focus(), { once: true });
  panel.showModal();
}
