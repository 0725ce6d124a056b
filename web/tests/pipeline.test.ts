import assert from 'node:assert/strict';
import { test } from 'node:test';
import { imposeDocument, sheetFacesText } from '../src/pipeline';
import { currentSettings, replaceSettings, defaultSettings } from '../src/settings';

test('status texts name pages and sheet faces', () => {
  assert.equal(sheetFacesText(6, 4), '6 pages → 4 sheet faces');
  assert.equal(sheetFacesText(1, 1), '1 pages → 1 sheet face');
});

test('numbering before a booklet imposes the numbered copy', async () => {
  const requests: { url: string; body: string }[] = [];
  globalThis.fetch = (async (url: string, init: { body: Uint8Array }) => {
    const body = new TextDecoder().decode(init.body);
    requests.push({ url, body });
    const layout = new URL(url, 'http://page/').searchParams.get('layout');
    return new Response(`${layout}(${body})`, { status: 200 });
  }) as unknown as typeof fetch;
  replaceSettings({ ...defaultSettings(), format: 'mini', chainNumbers: true, pnFormat: '' });

  const output = await imposeDocument({ kind: 'bytes', bytes: new TextEncoder().encode('source'), pages: 3 });

  assert.equal(output.kind === 'bytes' && new TextDecoder().decode(output.bytes), 'mini(numbers(source))');
  const steps = requests.map(({ url, body }) => {
    const query = new URL(url, 'http://page/').searchParams;
    return [new URL(url, 'http://page/').pathname, query.get('layout'), JSON.parse(query.get('options') ?? ''), body];
  });
  assert.deepEqual(steps.map(([path, layout, , body]) => [path, layout, body]), [
    ['/api/impose', 'numbers', 'source'],
    ['/api/impose', 'mini', 'numbers(source)'],
  ]);
  assert.equal(steps[0][2].format, '{n}');
  assert.equal(steps[1][2].signaturePages, 0);
  replaceSettings(defaultSettings());
  assert.equal(currentSettings().format, 'booklet');
});

test('an engine failure carries the server message', async () => {
  globalThis.fetch = (async () => new Response('cols must be at least 1', { status: 422 })) as unknown as typeof fetch;
  replaceSettings({ ...defaultSettings(), format: 'nup', cols: 0 });
  await assert.rejects(imposeDocument({ kind: 'bytes', bytes: new Uint8Array(4), pages: 1 }), {
    message: 'cols must be at least 1',
  });
  replaceSettings(defaultSettings());
});
