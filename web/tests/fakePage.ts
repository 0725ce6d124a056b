// The few parts of a page that the pipeline and the delivery drive: elements found by id, each a
// plain record of the properties they set. While a test has such a page, the console stays quiet
// (the status is checked instead); it speaks again once that test ends.
import { afterEach } from 'node:test';

const spoken = { log: console.log, error: console.error };
afterEach(() => Object.assign(console, spoken));

type FakeElement = {
  textContent: string;
  hidden: boolean;
  disabled: boolean;
  attributes: Map<string, string>;
  classes: Set<string>;
  setAttribute(name: string, value: string): void;
  classList: { toggle(name: string, on: boolean): void };
};

function fakeElement(): FakeElement {
  const attributes = new Map<string, string>();
  const classes = new Set<string>();
  return {
    textContent: '',
    hidden: false,
    disabled: false,
    attributes,
    classes,
    setAttribute: (name, value) => void attributes.set(name, value),
    classList: { toggle: (name, on) => void (on ? classes.add(name) : classes.delete(name)) },
  };
}

export function fakeElements(): Map<string, FakeElement> {
  const elements = new Map<string, FakeElement>();
  const page = {
    getElementById(id: string): FakeElement {
      if (!elements.has(id)) elements.set(id, fakeElement());
      return elements.get(id) as FakeElement;
    },
  };
  Object.assign(globalThis, { document: page });
  Object.assign(console, { log: () => undefined, error: () => undefined });
  return elements;
}

export function statusText(elements: Map<string, FakeElement>): string {
  return elements.get('status-info')?.textContent ?? '';
}
