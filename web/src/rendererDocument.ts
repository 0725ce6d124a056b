// What the preview uses of a document opened by the PDF renderer, and of its pages.

interface RenderTask {
  promise: Promise<void>;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface RendererPage {
  getViewport(options: { scale: number }): Viewport;
  render(options: { canvasContext: CanvasRenderingContext2D; viewport: Viewport; transform: number[]; annotationMode: number; background: string }): RenderTask;
  // Frees what drawing the page keeps, once no drawing of it is under way.
  cleanup(): boolean;
}

export interface RendererDocument {
  getPage(pageNumber: number): Promise<RendererPage>;
  destroy(): Promise<void>;
}
