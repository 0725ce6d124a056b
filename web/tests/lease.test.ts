import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Lease } from '../src/lease';

test('a thing is freed once, when the last of its leases is released', () => {
  let frees = 0;
  const first = Lease.of('output', () => frees++);
  const second = first.share();
  const third = second.share();
  const steps: [Lease<string>, number][] = [
    [second, 0],
    [second, 0],
    [first, 0],
    [third, 1],
    [third, 1],
  ];
  for (const [lease, freed] of steps) {
    lease.release();
    assert.equal(frees, freed);
    assert.throws(() => lease.value, { message: 'a released lease was used' });
  }
});

test('a released lease can be neither read nor shared', () => {
  const lease = Lease.of('output', () => undefined);
  const other = lease.share();
  lease.release();
  assert.throws(() => lease.value, { message: 'a released lease was used' });
  assert.throws(() => lease.share(), { message: 'a released lease was shared' });
  assert.equal(other.value, 'output');
});
