// Times the desktop page's engine commands for plicora-bench-desktop, in the page's clock
// (performance.now()): every command that opens a document or asks for a face plan, through the
// bridge. Runs after preview-draws.js. window.__benchCommands(after) answers the commands sent at
// or after the page's moment `after` (a change's command may go within the clock's tick), each
// { command, sheets, sent, answered }; window.__benchPlanArgs() the plans asked for, for the
// engine alone.
(() => {
  const commands = [];
  // The plans asked for, as the engine takes them: { steps, sheets }.
  const plans = [];

  // The handler's prototype is changed, not the handler: the page may be handed a fresh handler
  // object for each command.
  const timed = new Set(['open_document', 'plan']);
  const handler = Object.getPrototypeOf(window.webkit.messageHandlers.plicora);
  const post = handler.postMessage;
  handler.postMessage = async function (message) {
    if (!timed.has(message?.command)) return post.call(this, message);
    const command = { command: message.command, sheets: message.args?.sheets ?? null, sent: performance.now(), answered: 0 };
    if (message.command === 'plan') plans.push({ steps: message.args.steps, sheets: message.args.sheets ?? null });
    commands.push(command);
    try {
      return await post.call(this, message);
    } finally {
      command.answered = performance.now();
    }
  };

  window.__benchCommands = (after) => commands.filter((command) => command.sent >= after);
  window.__benchPlanArgs = () => plans;
  return true;
})();
