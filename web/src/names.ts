// File names and paths as the page shows and offers them.
import type { Settings } from './settings';

// The text after the last "/" or "\".
export function lastPathComponent(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

export function hasPdfExtension(name: string): boolean {
  return name.toLowerCase().endsWith('.pdf');
}

// The first of the paths, in the order given, that names a PDF.
export function firstPdfPath(paths: readonly unknown[]): string | undefined {
  return paths.find((path): path is string => typeof path === 'string' && hasPdfExtension(path));
}

function outputSuffix(settings: Readonly<Settings>): string {
  switch (settings.format) {
    case 'booklet':
      return 'booklet';
    case 'mini':
      return 'mini-booklet';
    case 'nup':
      return `${settings.cols}x${settings.rows}`;
    case 'cutstack':
      return 'cutstack';
    case 'repeat':
      return 'repeat';
    case 'numbers':
      return 'numbered';
    case 'crop':
      return 'cropped';
    default:
      return settings.format;
  }
}

// "<base>-<suffix>.pdf": the document's name without one trailing ".pdf" (any case), or
// "document" without a name, and the suffix of the format at the moment of asking.
export function outputFileName(documentName: string | null, settings: Readonly<Settings>): string {
  const name = documentName || 'document';
  const base = hasPdfExtension(name) ? name.slice(0, -4) : name;
  return `${base}-${outputSuffix(settings)}.pdf`;
}
