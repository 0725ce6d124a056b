// The peer that plicora-impose is timed against: the same layouts written directly with pdf-lib.
// Each source page is embedded once as a form XObject and drawn scaled to fit its cell.
//
//   node impose.mjs booklet|nup|numbers|crop INPUT OUTPUT
//
// booklet: two pages per wide letter sheet (792 x 612), one signature, left binding.
// nup:     2 x 2 on a portrait letter sheet (612 x 792), filled across then down.
// numbers: every page copied at its own size with its number centred 24 points above the bottom.
// crop:    every page copied 18 points smaller on every side, unscaled.
import { readFile, writeFile } from 'node:fs/promises';
import { PDFDocument, StandardFonts, rgb } from 'pdf-lib';

const LETTER = { width: 612, height: 792 };
const GREY = rgb(1 / 3, 1 / 3, 1 / 3);

// The scale and offset that fit a page of the given size into a cell, centred.
function fitInto(size, cell) {
  const scale = Math.min(cell.width / size.width, cell.height / size.height);
  const width = size.width * scale;
  const height = size.height * scale;
  return {
    x: cell.x + (cell.width - width) / 2,
    y: cell.y + (cell.height - height) / 2,
    width,
    height,
  };
}

// Source page indices (or null for an empty half) for each face, as printed and folded:
// the outermost sheet carries the last and the first page.
function bookletFaces(pageCount) {
  const slots = Math.ceil(pageCount / 4) * 4;
  const page = (slot) => (slot <= pageCount ? slot - 1 : null);
  const faces = [];
  for (let sheet = 0; sheet < slots / 4; sheet++) {
    faces.push([page(slots - 2 * sheet), page(2 * sheet + 1)]);
    faces.push([page(2 * sheet + 2), page(slots - 2 * sheet - 1)]);
  }
  return faces;
}

function drawBooklet(output, forms) {
  const sheet = { width: LETTER.height, height: LETTER.width };
  const half = sheet.width / 2;
  const cells = [
    { x: 0, y: 0, width: half, height: sheet.height },
    { x: half, y: 0, width: half, height: sheet.height },
  ];
  for (const face of bookletFaces(forms.length)) {
    const page = output.addPage([sheet.width, sheet.height]);
    face.forEach((index, half) => {
      if (index !== null) page.drawPage(forms[index], fitInto(forms[index], cells[half]));
    });
  }
}

function drawFourUp(output, forms) {
  const cell = { width: LETTER.width / 2, height: LETTER.height / 2 };
  for (let first = 0; first < forms.length; first += 4) {
    const page = output.addPage([LETTER.width, LETTER.height]);
    forms.slice(first, first + 4).forEach((form, k) => {
      const x = (k % 2) * cell.width;
      const y = LETTER.height - (Math.floor(k / 2) + 1) * cell.height;
      page.drawPage(form, fitInto(form, { ...cell, x, y }));
    });
  }
}

async function drawNumbers(output, forms) {
  const font = await output.embedFont(StandardFonts.Helvetica);
  forms.forEach((form, index) => {
    const page = output.addPage([form.width, form.height]);
    page.drawPage(form, { x: 0, y: 0 });
    const text = String(index + 1);
    const width = font.widthOfTextAtSize(text, 10);
    page.drawText(text, { x: (form.width - width) / 2, y: 24, size: 10, font, color: GREY });
  });
}

function drawCropped(output, forms) {
  const margin = 18;
  for (const form of forms) {
    const page = output.addPage([form.width - 2 * margin, form.height - 2 * margin]);
    page.drawPage(form, { x: -margin, y: -margin });
  }
}

const LAYOUTS = { booklet: drawBooklet, nup: drawFourUp, numbers: drawNumbers, crop: drawCropped };

async function main([layout, input, outputPath]) {
  const draw = LAYOUTS[layout];
  if (!draw || !input || !outputPath) {
    throw new Error('usage: node impose.mjs booklet|nup|numbers|crop INPUT OUTPUT');
  }
  const source = await PDFDocument.load(await readFile(input), { updateMetadata: false });
  const output = await PDFDocument.create();
  const forms = await output.embedPages(source.getPages());
  await draw(output, forms);
  await writeFile(outputPath, await output.save());
}

main(process.argv.slice(2)).catch((error) => {
  console.error(`impose.mjs: ${error.message}`);
  process.exit(1);
});
