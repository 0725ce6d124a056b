// Stand-in page used until the real page is built: it proves the bridge and the events work.
const bridge = window.webkit?.messageHandlers?.plicora;
const invoke = (command, args = {}) => bridge.postMessage({ command, args });
const log = (message) => (bridge ? invoke("log", { message }) : console.log(message));
window.__plicoraDispatch = (name, payload) => {
  log(`plicora: event ${name} ${JSON.stringify(payload)}`);
  if (name === "drag-drop") {
    document.body.classList.toggle("is-dropping", payload.type === "enter" || payload.type === "over");
  }
};
if (bridge) {
  await log(`plicora: launch files ${JSON.stringify(await invoke("launch_files"))}`);
  await invoke("no_such_command").catch((failure) => log(`plicora: refused ${failure}`));
}
await log("plicora: ready");
