// What the renderer keeps of the fonts of the pages it draws. It reads each font of the document
// once and keeps it, translated in its worker and as a font face of the page, for every later page
// that uses it, until its document is cleaned up. A manual brings a few fonts and keeps them; a
// document made of many short ones brings new fonts with nearly every page. Once more than
// KEPT_FONTS are kept, the document is cleaned up as soon as no drawing is under way: every font
// goes, and what else the renderer keeps of the pages drawn.

import type { RendererDocument, RendererPage } from './rendererDocument';

export const KEPT_FONTS = 64;

export interface CleanedDocument extends RendererDocument {
  cleanup(): Promise<void>;
}

// The renderer's document, cleaned up once the fonts kept pass the bound and no page is being
// fetched or drawn. `fontsCounted` answers how many fonts the page holds; those it held when the
// document was opened, or last cleaned up, are not the document's.
export class KeptFonts implements RendererDocument {
  private underWay = 0;
  private looking: ReturnType<typeof setTimeout> | undefined;
  private cleaning = false;
  private notKept: number;

  constructor(
    private readonly document: CleanedDocument,
    private readonly fontsCounted: () => number,
    private readonly bound = KEPT_FONTS,
  ) {
    this.notKept = fontsCounted();
  }

  getPage(pageNumber: number): Promise<RendererPage> {
    return this.during(this.document.getPage(pageNumber)).then((page) => this.watched(page));
  }

  destroy(): Promise<void> {
    return this.document.destroy();
  }

  // Each drawing of the page ends when its task's promise settles.
  private watched(page: RendererPage): RendererPage {
    return {
      getViewport: (options) => page.getViewport(options),
      render: (options) => {
        const task = page.render(options);
        this.during(task.promise);
        return task;
      },
      cleanup: () => page.cleanup(),
    };
  }

  // A page is fetched before it is drawn, a few steps later: the bound is looked at once those
  // steps have run with nothing new under way, so that a drawing about to start is not cleaned up
  // under.
  private during<T>(work: Promise<T>): Promise<T> {
    this.underWay++;
    clearTimeout(this.looking);
    const ended = (): void => {
      if (--this.underWay === 0) this.looking = setTimeout(() => this.tidy(), 0);
    };
    work.then(ended, ended);
    return work;
  }

  // The renderer refuses to clean up while a page is drawn: should it, the bound is looked at again
  // when the drawings under way by then end.
  private tidy(): void {
    if (this.cleaning || this.fontsCounted() - this.notKept <= this.bound) return;
    this.cleaning = true;
    this.document
      .cleanup()
      .then(() => {
        this.notKept = this.fontsCounted();
      })
      .catch(() => undefined)
      .finally(() => {
        this.cleaning = false;
      });
  }
}
