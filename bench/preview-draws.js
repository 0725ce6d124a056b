// Watches the page's sheet preview, and drives it as a person does, for both preview benchmarks
// (plicora-bench-desktop in the desktop window, bench/interactive.mjs in Chromium). Times are in
// the page's clock (performance.now()).
//
// window.__previewDraws records:
// - presents: one { start, end } for each face composed onto the preview canvas: the drawing
//   calls on #preview-canvas within one task, `end` taken once that task's drawing is over (the
//   face is then on the canvas, and on screen at the next frame);
// - marks: one { at, value } each time the page marks the canvas completely drawn (the
//   `data-face-drawn` or `data-spread-drawn` attribute set once any sharper redraw is done);
// - last: the latest drawing call on the preview canvas.
// window.__bench.canvasMiB() answers the MiB of pixels that the page's canvases and image bitmaps
// hold; window.__bench.blobMiB() the MiB of the PNG files that the page's cache keeps of pages.
// window.__bench drives the page: changes a control, clicks a button, presses a key, takes the
// steps of a dragged slider, and runs long series of changes and sheet moves inside the page.
(() => {
  const presents = [];
  const marks = [];
  const draws = { presents, marks, last: 0 };
  window.__previewDraws = draws;
  const PREVIEW = 'preview-canvas';
  const MARKS = new Set(['data-face-drawn', 'data-spread-drawn']);

  let batch = null;
  const canvas = CanvasRenderingContext2D.prototype;
  for (const name of Object.getOwnPropertyNames(canvas)) {
    const descriptor = Object.getOwnPropertyDescriptor(canvas, name);
    if (typeof descriptor.value !== 'function' || name === 'constructor') continue;
    const draw = descriptor.value;
    canvas[name] = function (...args) {
      if (this.canvas?.id === PREVIEW) {
        draws.last = performance.now();
        if (batch === null) {
          batch = { start: draws.last, end: draws.last };
          presents.push(batch);
          // Runs once the drawing code of this task has returned.
          queueMicrotask(() => {
            batch.end = performance.now();
            batch = null;
          });
        }
      }
      return draw.apply(this, args);
    };
  }

  // Every canvas and image bitmap the page makes, to count the pixels they hold (the bitmap
  // cache's pages, the pages being drawn, the faces composed off screen); one freed, closed or
  // collected counts nothing.
  const pictures = [];
  const createElement = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const made = createElement.call(this, name, options);
    if (String(name).toLowerCase() === 'canvas') pictures.push(new WeakRef(made));
    return made;
  };
  const createImageBitmap = window.createImageBitmap;
  window.createImageBitmap = async function (...args) {
    const made = await createImageBitmap.apply(this, args);
    pictures.push(new WeakRef(made));
    return made;
  };
  // MiB of pixels (4 bytes each) held by the preview canvas and every other live canvas and
  // image bitmap.
  function canvasMiB() {
    let bytes = 0;
    for (const picture of [document.getElementById(PREVIEW), ...pictures.map((ref) => ref.deref())]) {
      if (picture) bytes += picture.width * picture.height * 4;
    }
    return bytes / 2 ** 20;
  }

  // Every PNG file of a page that the page's cache is handed, by its encoder worker or from a
  // canvas, to count their bytes; one collected counts nothing.
  const files = [];
  const keepFile = (blob) => {
    if (blob instanceof Blob) files.push(new WeakRef(blob));
  };
  window.Worker = class extends window.Worker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => keepFile(event.data?.blob));
    }
  };
  const toBlob = HTMLCanvasElement.prototype.toBlob;
  HTMLCanvasElement.prototype.toBlob = function (callback, ...rest) {
    return toBlob.call(this, (blob) => {
      keepFile(blob);
      callback(blob);
    }, ...rest);
  };
  function blobMiB() {
    return files.reduce((bytes, ref) => bytes + (ref.deref()?.size ?? 0), 0) / 2 ** 20;
  }

  // Those waiting for the next mark.
  let markWaiters = [];
  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    const result = setAttribute.call(this, name, value);
    if (this.id === PREVIEW && MARKS.has(name)) {
      marks.push({ at: performance.now(), value: String(value) });
      const woken = markWaiters;
      markWaiters = [];
      for (const wake of woken) wake();
    }
    return result;
  };

  const element = (id) => {
    const found = document.getElementById(id);
    if (!found) throw new Error(`the page has no #${id}`);
    return found;
  };

  // The first face composed and the first mark at or after the moment `after`, ms after it; null
  // where there is none yet. The page's clock may tick in whole milliseconds: a face drawn from
  // bitmaps at hand can reach the canvas within the tick of the event that asked for it.
  function since(after) {
    const present = presents.find((entry) => entry.start >= after);
    const mark = marks.find((entry) => entry.at >= after);
    return {
      visible: present && present.end >= present.start ? present.end - after : null,
      settled: mark ? mark.at - after : null,
      face: mark ? mark.value : null,
    };
  }

  // Resolves with the first mark at or after `after`, or null after `timeoutMs`.
  function markAfter(after, timeoutMs) {
    return new Promise((resolve) => {
      const deadline = performance.now() + timeoutMs;
      const check = () => {
        const mark = marks.find((entry) => entry.at >= after);
        if (mark) return resolve(mark);
        if (performance.now() > deadline) return resolve(null);
        markWaiters.push(check);
        setTimeout(check, Math.max(0, deadline - performance.now()) + 1);
      };
      check();
    });
  }

  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  const bench = {
    now: () => performance.now(),
    // Sets a control's value and sends the event the page listens to; answers the moment.
    change(id, value, event) {
      const control = element(id);
      control.value = String(value);
      const at = performance.now();
      control.dispatchEvent(new Event(event, { bubbles: true }));
      return at;
    },
    click(id) {
      const at = performance.now();
      element(id).click();
      return at;
    },
    // A key pressed with the page itself focused, as the window's shortcuts take it.
    key(key) {
      if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
      const at = performance.now();
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
      return at;
    },
    since,
    canvasMiB,
    blobMiB,
    // The sheet label's text ("Sheet 3 of 250").
    sheetLabel: () => element('sheet-label')?.textContent ?? '',
    // Whether the canvas was marked drawn at or after `after` and nothing was drawn on it for
    // `quietMs`.
    settled(after, quietMs) {
      return marks.some((entry) => entry.at >= after) && performance.now() - draws.last > quietMs;
    },
    // A dragged slider: the benchmark sends each step from outside the page, at its own pace, as
    // a person's hand moves whether the page is busy or not; each step is handled when the page
    // gets to it. bench.drag holds when each step was sent (`sentAtEpochMs`, wall clock, taken
    // into the page's clock) and handled.
    startDrag() {
      bench.drag = { sent: [], handled: [] };
      return true;
    },
    dragStep(id, value, sentAtEpochMs) {
      bench.drag.sent.push(sentAtEpochMs - performance.timeOrigin);
      bench.drag.handled.push(bench.change(id, value, 'input'));
    },
    // The drag's figures once it has settled: steps sent, faces composed from the first step sent
    // to the last, their rate, and the last face composed after the last step sent.
    dragFigures() {
      const { sent, handled } = bench.drag;
      const first = sent[0];
      const lastSent = sent[sent.length - 1];
      const during = presents.filter((entry) => entry.start >= first && entry.start <= lastSent);
      const lastPresent = presents[presents.length - 1];
      return {
        events: sent.length,
        spanMs: lastSent - first,
        faces: during.length,
        perSecond: during.length / ((lastSent - first) / 1000),
        lastDelay: lastPresent.end - lastSent,
        lastHandledDelay: handled[handled.length - 1] - lastSent,
        lastMarkDelay: (marks[marks.length - 1]?.at ?? NaN) - lastSent,
      };
    },
    // Runs `count` changes one after the other, each once the face before is marked drawn:
    // the paper between a4 and letter and the creep through `creeps`, in turn. bench.series holds
    // each change's figures { kind, visible, settled }, and `done` once over.
    startChanges(count, creeps) {
      const series = { figures: [], done: false, failed: 0 };
      bench.series = series;
      (async () => {
        let paper = element('paper').value;
        for (let i = 0; i < count; i++) {
          let at;
          let kind;
          if (i % 2 === 0) {
            paper = paper === 'a4' ? 'letter' : 'a4';
            kind = 'paper';
            at = bench.change('paper', paper, 'change');
          } else {
            kind = 'creep';
            at = bench.change('creep', creeps[(i >> 1) % creeps.length], 'input');
          }
          const mark = await markAfter(at, 20000);
          if (mark === null) series.failed++;
          series.figures.push({ kind, ...since(at) });
          await pause(0);
        }
        series.done = true;
      })();
      return true;
    },
    // Moves `count` sheets, next while there is one and then previous, each once the face before
    // is marked drawn; bench.paging holds each move's figures.
    startPaging(count) {
      const paging = { figures: [], done: false, failed: 0 };
      bench.paging = paging;
      (async () => {
        let direction = 'next-sheet';
        for (let i = 0; i < count; i++) {
          const [current, total] = (bench.sheetLabel().match(/\d+/g) ?? ['1', '1']).map(Number);
          if (direction === 'next-sheet' && current >= total) direction = 'prev-sheet';
          if (direction === 'prev-sheet' && current <= 1) direction = 'next-sheet';
          const at = bench.click(direction);
          const mark = await markAfter(at, 20000);
          if (mark === null) paging.failed++;
          paging.figures.push(since(at));
          await pause(0);
        }
        paging.done = true;
      })();
      return true;
    },
  };
  window.__bench = bench;
  return true;
})();
