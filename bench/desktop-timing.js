// Times the desktop page's work for plicora-bench-desktop, in the page's clock (performance.now()):
// every command that opens or imposes, through the bridge; every read of an output at the
// program's output address; every font the renderer hands to the web view. Runs after
// preview-draws.js. window.__benchSpans(after) answers the spans of the latest regeneration or
// opening that began after the page's moment `after`; window.__benchDrawn tells
// when it is over.
(() => {
  const commands = [];
  const reads = [];
  const fonts = [];
  const draws = window.__previewDraws;

  // The handler's prototype is changed, not the handler: the page may be handed a fresh handler
  // object for each command.
  const timed = new Set(['open_document', 'impose', 'impose_sheet']);
  const handler = Object.getPrototypeOf(window.webkit.messageHandlers.plicora);
  const post = handler.postMessage;
  handler.postMessage = async function (message) {
    if (!timed.has(message?.command)) return post.call(this, message);
    // The canvas's drawing calls since the previous command's answer: for the whole output asked
    // for after a face made alone, the face's drawing.
    const command = { command: message.command, args: message.args, sent: performance.now(), drawn: { first: draws.first, last: draws.last } };
    commands.push(command);
    try {
      return await post.call(this, message);
    } finally {
      command.answered = performance.now();
      draws.restart();
    }
  };

  const pageFetch = window.fetch;
  window.fetch = async function (input, init) {
    const read = { start: performance.now(), end: 0 };
    reads.push(read);
    const response = await pageFetch.call(this, input, init);
    const whole = response.arrayBuffer;
    response.arrayBuffer = async function () {
      try {
        return await whole.call(this);
      } finally {
        read.end = performance.now();
      }
    };
    return response;
  };

  const NativeFontFace = window.FontFace;
  window.FontFace = class extends NativeFontFace {
    constructor(...args) {
      super(...args);
      fonts.push({ created: performance.now() });
    }
  };

  const between = (list, key, from, to) => list.filter((item) => item[key] >= from && item[key] <= to);

  // How a sheet face made alone reached the canvas: the engine command through the bridge, the
  // read of the face's PDF, the renderer opening it and fetching the page (up to its first
  // drawing call), and the drawing, with the number of fonts handed to the web view meanwhile.
  function faceSpans(sheet, whole) {
    const read = between(reads, 'start', sheet.answered, whole.sent)[0];
    return {
      drawn: whole.drawn.last,
      engine: sheet.answered - sheet.sent,
      read: read ? read.end - read.start : 0,
      open: whole.drawn.first - (read ? read.end : sheet.answered),
      drawing: whole.drawn.last - whole.drawn.first,
      fonts: between(fonts, 'created', sheet.answered, whole.sent).length,
    };
  }

  // Whether the page asked for a whole output after the moment `after`.
  window.__benchWholeAsked = (after) => commands.some((command) => command.command === 'impose' && command.sent > after);

  // Whether the whole output asked for after the moment `after` has been drawn and the canvas has
  // been quiet for `quietMs` since.
  window.__benchDrawn = (after, quietMs) => {
    const whole = commands.findLast((command) => command.command === 'impose');
    return whole?.sent > after && draws.last > whole.answered && performance.now() - draws.last > quietMs;
  };

  window.__benchSpans = (after) => {
    const since = commands.filter((command) => command.sent > after);
    const opening = since.find((command) => command.command === 'open_document');
    const sheet = since.find((command) => command.command === 'impose_sheet');
    const whole = since.findLast((command) => command.command === 'impose');
    return {
      opened: opening ? opening.answered - opening.sent : 0,
      sheetArgs: sheet?.args ?? null,
      asked: (sheet ?? whole).sent,
      face: sheet && whole ? faceSpans(sheet, whole) : null,
      whole: { sent: whole.sent, engine: whole.answered - whole.sent, firstDraw: draws.first, lastDraw: draws.last },
    };
  };
  return true;
})();
