export function pdfText(objects: string[]): string;
