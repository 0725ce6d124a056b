import assert from 'node:assert/strict';
import { test } from 'node:test';
import { PlannedFaces } from '../src/plannedFaces';
import { FakeHost } from './fakeHost';

const step = { layout: 'nup', options: { cols: 2 } } as const;

test('faces described with the plan are not asked again; the others are asked together, within the count, and again after a failure', async () => {
  const host = new FakeHost();
  host.sheets = 6;
  const source = await host.documentAt('a.pdf').load();
  const faces = new PlannedFaces(host, source.share(), [step], await host.plan(source.value, [step], [2, 3]));
  const numbers = async (wanted: number[]) => (await faces.faces(wanted)).map((face) => face.sheet);

  assert.deepEqual(await numbers([3, 2]), [3, 2]);
  assert.deepEqual(await numbers([1, 4, 9, 0]), [1, 4, 6, 1]);
  assert.deepEqual(await numbers([4, 6]), [4, 6]);
  host.failing = 'nup';
  await assert.rejects(faces.faces([5]), { message: 'nup failed' });
  host.failing = null;
  assert.deepEqual(await numbers([5]), [5]);
  assert.deepEqual(host.plans, ['nup(a.pdf) [2 3]', 'nup(a.pdf) [1 4 6]', 'nup(a.pdf) [5]', 'nup(a.pdf) [5]']);

  faces.release();
  source.release();
  assert.deepEqual([host.unfreed(), host.freedTwice()], [[], []]);
});
