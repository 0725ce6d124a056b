// Watches the drawing calls on the page's preview canvas and on the canvases off screen where the
// preview draws a sheet before showing it. window.__previewDraws holds, in the page's clock
// (performance.now()), the last one and the first one since `restart()`. Both regeneration
// benchmarks run it in the page before they change a setting.
(() => {
  const draws = {
    first: 0,
    last: 0,
    restart() {
      this.first = 0;
    },
  };
  window.__previewDraws = draws;
  const canvas = CanvasRenderingContext2D.prototype;
  for (const name of Object.getOwnPropertyNames(canvas)) {
    const descriptor = Object.getOwnPropertyDescriptor(canvas, name);
    if (typeof descriptor.value !== 'function' || name === 'constructor') continue;
    const draw = descriptor.value;
    canvas[name] = function (...args) {
      if (this.canvas?.id === 'preview-canvas' || (this.canvas instanceof HTMLCanvasElement && !this.canvas.isConnected)) {
        draws.last = performance.now();
        draws.first ||= draws.last;
      }
      return draw.apply(this, args);
    };
  }
  return true;
})();
