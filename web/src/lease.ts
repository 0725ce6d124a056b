// A hold on something the host keeps for the page (an opened document, an output) until nobody
// uses it any more. Every user holds a lease of its own and releases it once it is done; the
// thing itself is freed when the last lease on it is released, and never before.

interface Holders {
  count: number;
  free: () => void;
}

export class Lease<T> {
  private held = true;

  private constructor(
    private readonly thing: T,
    private readonly holders: Holders,
  ) {}

  // The first lease on `thing`; `free` runs once, when the last lease on it is released.
  static of<T>(thing: T, free: () => void): Lease<T> {
    return new Lease(thing, { count: 1, free });
  }

  get value(): T {
    if (!this.held) throw new Error('a released lease was used');
    return this.thing;
  }

  // Another lease on the same thing, for another user.
  share(): Lease<T> {
    if (!this.held) throw new Error('a released lease was shared');
    this.holders.count++;
    return new Lease(this.thing, this.holders);
  }

  // Ends this lease; releasing it again does nothing.
  release(): void {
    if (!this.held) return;
    this.held = false;
    this.holders.count--;
    if (this.holders.count === 0) this.holders.free();
  }
}
