// The bridge to the desktop host: commands from the page, events from the host. In a plain
// browser there is no bridge.
import { HostCommandError } from './host';

type EventHandler = (payload: unknown) => void;

interface ScriptMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { plicora?: ScriptMessageHandler } };
    __plicoraDispatch?: (name: string, payload: unknown) => void;
  }
}

function hostHandler(): ScriptMessageHandler | undefined {
  return typeof window === 'undefined' ? undefined : window.webkit?.messageHandlers?.plicora;
}

// Whether the page runs in the desktop program's window.
export function bridgeExists(): boolean {
  return hostHandler() !== undefined;
}

// A command's failure is a `HostCommandError` whose message is the host's text.
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = hostHandler();
  if (!handler) throw new HostCommandError(command, `the desktop host is not available for "${command}"`);
  try {
    return (await handler.postMessage({ command, args })) as T;
  } catch (error) {
    throw new HostCommandError(command, error instanceof Error ? error.message : String(error));
  }
}

// A line for people and tests watching the program: the console, and in the desktop program also
// the host's standard error (the web view's own console output is buffered there).
export function logLine(text: string): void {
  console.log(text);
  if (bridgeExists()) invoke('log', { message: text }).catch(() => undefined);
}

const handlers = new Map<string, EventHandler[]>();

export function listen(name: string, handler: EventHandler): void {
  const list = handlers.get(name) ?? [];
  list.push(handler);
  handlers.set(name, list);
}

// The host calls this for every event; it must exist before the page's first command.
function dispatch(name: string, payload: unknown): void {
  for (const handler of handlers.get(name) ?? []) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`plicora: event ${name} failed`, error);
    }
  }
}

if (typeof window !== 'undefined') window.__plicoraDispatch = dispatch;
