// The renderer draws its first page far slower than the next ones: its worker has read no font
// yet. A small page of text in two standard fonts, drawn off screen while the window waits for a
// document, takes that cost before the first sheet does.
import { pdfText } from './pdfText.mjs';

const LINES = ['The quick brown fox jumps over the lazy dog.', 'PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 0123456789'];

// A one-page PDF showing each line in Helvetica and, below it, in Times.
export function warmUpPdf(): Uint8Array {
  const shown = LINES.map((line, index) => `/F1 11 Tf 1 0 0 1 10 ${90 - 40 * index} Tm (${line}) Tj\n/F2 11 Tf 0 -16 Td (${line}) Tj\n`);
  const content = `BT\n${shown.join('')}ET\n`;
  return new TextEncoder().encode(
    pdfText([
      '<< /Type /Catalog /Pages 2 0 R >>',
      '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
      '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 110] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>',
      '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
      '<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>',
      `<< /Length ${content.length} >>\nstream\n${content}endstream`,
    ]),
  );
}
