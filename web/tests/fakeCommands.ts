// The desktop host's commands as a test says they answer: every call is recorded, and a command
// the table does not name fails as the host would.
import type { invoke } from '../src/bridge';
import { HostCommandError } from '../src/host';

export type Answer = (args: Record<string, unknown>) => unknown;

export function fakeCommands(answers: Record<string, Answer>) {
  const calls: [string, Record<string, unknown>][] = [];
  const run = (async (command: string, args: Record<string, unknown> = {}) => {
    calls.push([command, args]);
    const answer = answers[command];
    if (!answer) throw new HostCommandError(command, `unknown command "${command}"`);
    return answer(args);
  }) as typeof invoke;
  return { invoke: run, calls, commands: () => calls.map(([command]) => command) };
}
