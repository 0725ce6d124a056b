// The renderer draws its first page far slower than the next ones: its worker has read no font
// yet, and each of its steps runs slowly its first few times, until the script engine has
// compiled it. A page like a typeset document's, drawn off screen while the window waits for a
// document, takes that cost before the first sheet does: text in two standard fonts, and in
// twenty small Type 1 fonts embedded as typesetting programs embed theirs (their own encoding and
// ToUnicode map each), since reading the embedded fonts is most of the work of a sheet's drawing.
import { pdfText } from './pdfText.mjs';

const LINES = ['The quick brown fox jumps over the lazy dog.', 'PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 0123456789'];
const WORDS = 'The quick brown fox jumps over the lazy dog PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS'.split(' ');
const EMBEDDED_FONTS = 20;
const EMBEDDED_LINES = 40;
const GLYPHS = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'];
const FIRST_CODE = 'A'.charCodeAt(0);
const LAST_CODE = 'z'.charCodeAt(0);
const PAGE = { width: 400, height: 620 };

// Type 1 charstring operators, and the keys that encrypt a font's private part and its charstrings.
const HSTEM = [1];
const VSTEM = [3];
const RLINETO = [5];
const RRCURVETO = [8];
const CLOSEPATH = [9];
const RETURN = [11];
const HSBW = [13];
const ENDCHAR = [14];
const RMOVETO = [21];
const EEXEC_KEY = 55665;
const CHARSTRING_KEY = 4330;
const LEADING_BYTES = [0, 0, 0, 0];

// A charstring: numbers in the charstring number encoding, operators (arrays) as they are.
function charstring(parts: (number | number[])[]): number[] {
  return parts.flatMap((part) => {
    if (Array.isArray(part)) return part;
    if (part >= -107 && part <= 107) return [part + 139];
    if (part >= 108 && part <= 1131) return [((part - 108) >> 8) + 247, (part - 108) & 0xff];
    if (part <= -108 && part >= -1131) return [((-part - 108) >> 8) + 251, (-part - 108) & 0xff];
    return [255, (part >>> 24) & 0xff, (part >>> 16) & 0xff, (part >>> 8) & 0xff, part & 0xff];
  });
}

// Type 1 encryption, with the four leading bytes that the font's readers skip.
function encrypted(bytes: number[], key: number): number[] {
  let r = key;
  return [...LEADING_BYTES, ...bytes].map((plain) => {
    const cipher = plain ^ (r >> 8);
    r = ((cipher + r) * 52845 + 22719) & 0xffff;
    return cipher;
  });
}

// A PDF's bytes held one to a character, as `pdfText` counts them.
function byteText(bytes: number[]): string {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return text;
}

// Numbers that look random, the same every time.
function numbers(seed: number): (below: number) => number {
  let state = seed;
  return (below) => {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    return state % below;
  };
}

// A glyph of lines and curves: its advance width and its charstring.
function glyph(seed: number): { width: number; outline: number[] } {
  const next = numbers(seed);
  const width = 400 + next(300);
  const parts: (number | number[])[] = [0, width, HSBW, 0, 700, HSTEM, 60, 80, VSTEM, 50, 0, RMOVETO];
  for (let segment = 3 + next(4); segment > 0; segment -= 1) {
    parts.push(next(400) - 200, next(400) - 200, RLINETO);
    parts.push(...Array.from({ length: 6 }, () => next(180) - 90), RRCURVETO);
  }
  return { width, outline: charstring([...parts, CLOSEPATH, ENDCHAR]) };
}

// A font program's three parts: the clear text, the encrypted private part and the trailer.
function type1Program(name: string, glyphs: { width: number; outline: number[] }[]): string[] {
  const encoding = GLYPHS.map((letter) => `dup ${letter.charCodeAt(0)} /${letter} put\n`).join('');
  const clear =
    `%!PS-AdobeFont-1.0: ${name} 001.000\n11 dict begin\n/FontName /${name} def\n/PaintType 0 def\n/FontType 1 def\n` +
    `/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n${encoding}` +
    'readonly def\n/FontBBox {-200 -250 1200 1000} readonly def\ncurrentdict end\ncurrentfile eexec\n';
  const entry = (key: string, outline: number[], close: string) => {
    const bytes = encrypted(outline, CHARSTRING_KEY);
    return `${key} ${bytes.length} RD ${byteText(bytes)} ${close}\n`;
  };
  const privatePart =
    'dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n' +
    '/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/BlueValues [-20 0 700 720] def\n' +
    `/MinFeature{16 16} def\n/password 5839 def\n/lenIV 4 def\n/Subrs 1 array\n${entry('dup 0', charstring([RETURN]), 'NP')}ND\n` +
    `2 index /CharStrings ${GLYPHS.length + 1} dict dup begin\n${entry('/.notdef', charstring([0, 500, HSBW, ENDCHAR]), 'ND')}` +
    GLYPHS.map((letter, index) => entry(`/${letter}`, glyphs[index].outline, 'ND')).join('') +
    'end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n';
  const privateBytes = [...privatePart].map((character) => character.charCodeAt(0));
  return [clear, byteText(encrypted(privateBytes, EEXEC_KEY)), `${`${'0'.repeat(64)}\n`.repeat(8)}cleartomark\n`];
}

function stream(data: string, entries = ''): string {
  return `<< /Length ${data.length}${entries} >>\nstream\n${data}\nendstream`;
}

// The ToUnicode map that the embedded fonts share: each letter's code is its own character.
function toUnicodeMap(): string {
  const hex = (code: number, digits: number) => code.toString(16).toUpperCase().padStart(digits, '0');
  const pairs = GLYPHS.map((letter) => `<${hex(letter.charCodeAt(0), 2)}> <${hex(letter.charCodeAt(0), 4)}>\n`).join('');
  return (
    '/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n' +
    `/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange <00> <FF> endcodespacerange\n${GLYPHS.length} beginbfchar\n${pairs}` +
    'endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n'
  );
}

// Embedded font `index`: its font dictionary, descriptor and program, given the object number of
// the first of them and of the ToUnicode map.
function embeddedFont(index: number, first: number, toUnicode: number): string[] {
  const name = `WARMU${String.fromCharCode(65 + index)}+Sample${index}`;
  const glyphs = GLYPHS.map((_, glyphIndex) => glyph(index * 1000 + glyphIndex + 1));
  const widths = Array.from({ length: LAST_CODE - FIRST_CODE + 1 }, (_, offset) => glyphs[GLYPHS.indexOf(String.fromCharCode(FIRST_CODE + offset))]?.width ?? 0);
  const [clear, privatePart, trailer] = type1Program(name, glyphs);
  const differences = GLYPHS.map((letter) => `${letter.charCodeAt(0)} /${letter}`).join(' ');
  return [
    `<< /Type /Font /Subtype /Type1 /BaseFont /${name} /FirstChar ${FIRST_CODE} /LastChar ${LAST_CODE} /Widths [${widths.join(' ')}] ` +
      `/Encoding << /Type /Encoding /Differences [${differences}] >> /ToUnicode ${toUnicode} 0 R /FontDescriptor ${first + 1} 0 R >>`,
    `<< /Type /FontDescriptor /FontName /${name} /Flags 4 /FontBBox [-200 -250 1200 1000] /ItalicAngle 0 /Ascent 900 /Descent -250 ` +
      `/CapHeight 700 /StemV 80 /FontFile ${first + 2} 0 R >>`,
    stream(clear + privatePart + trailer, ` /Length1 ${clear.length} /Length2 ${privatePart.length} /Length3 ${trailer.length}`),
  ];
}

// The page's text: each line in Helvetica and, below it, in Times; then lines of words with
// kerning, each in the next embedded font.
function pageContent(): string {
  const standard = LINES.map((line, index) => `/F1 11 Tf 1 0 0 1 10 ${PAGE.height - 20 - 40 * index} Tm (${line}) Tj\n/F2 11 Tf 0 -16 Td (${line}) Tj\n`);
  const embedded = Array.from({ length: EMBEDDED_LINES }, (_, line) => {
    const words = WORDS.map((word, index) => `(${word}) ${((index * 37 + line) % 60) - 280}`).join(' ');
    return `/T${line % EMBEDDED_FONTS} 9 Tf 1 0 0 1 10 ${PAGE.height - 110 - 12 * line} Tm [${words}] TJ\n`;
  });
  return `BT\n${standard.join('')}${embedded.join('')}ET\n`;
}

export function warmUpPdf(): Uint8Array {
  const firstEmbedded = 8;
  const fonts = Array.from({ length: EMBEDDED_FONTS }, (_, index) => `/T${index} ${firstEmbedded + 3 * index} 0 R`).join(' ');
  const text = pdfText([
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${PAGE.width} ${PAGE.height}] /Resources << /Font << /F1 4 0 R /F2 5 0 R ${fonts} >> >> /Contents 6 0 R >>`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>',
    stream(pageContent()),
    stream(toUnicodeMap()),
    ...Array.from({ length: EMBEDDED_FONTS }, (_, index) => embeddedFont(index, firstEmbedded + 3 * index, 7)).flat(),
  ]);
  return Uint8Array.from(text, (character) => character.charCodeAt(0));
}
