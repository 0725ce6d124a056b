// Stand-in page used until the real page is built: it proves the bridge and the events work.
const bridge = window.webkit?.messageHandlers?.plicora;
const invoke = (command, args = {}) => bridge.postMessage({ command, args });
window.__plicoraDispatch = (name, payload) => {
  console.log(`plicora: event ${name} ${JSON.stringify(payload)}`);
  if (name === "drag-drop") {
    document.body.classList.toggle("is-dropping", payload.type === "enter" || payload.type === "over");
  }
};
const files = bridge ? await invoke("launch_files") : [];
console.log(`plicora: launch files ${JSON.stringify(files)}`);
console.log("plicora: ready");
