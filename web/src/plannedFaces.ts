// The faces of one plan: those the engine described with it, and any other asked for later with
// the same steps. Holds the opened document it describes until released.
import type { Face, FacePlan } from './facePlan';
import type { EngineDocument, EngineHost } from './host';
import type { Lease } from './lease';
import type { EngineStep } from './options';

export class PlannedFaces {
  readonly sheets: number;
  // Each face known or asked for, by its number.
  private readonly described = new Map<number, Promise<Face>>();

  constructor(
    private readonly host: EngineHost,
    private readonly source: Lease<EngineDocument>,
    private readonly steps: readonly EngineStep[],
    plan: FacePlan,
  ) {
    this.sheets = plan.sheets;
    for (const face of plan.faces) this.described.set(face.sheet, Promise.resolve(face));
  }

  get document(): EngineDocument {
    return this.source.value;
  }

  // Another lease on the document, for a user of its own.
  shareDocument(): Lease<EngineDocument> {
    return this.source.share();
  }

  // The faces counted from 1, each number brought within the plan's; those not described yet are
  // asked of the engine in one plan. A failed ask is forgotten, to be asked again.
  faces(sheets: readonly number[]): Promise<Face[]> {
    const wanted = sheets.map((sheet) => Math.min(Math.max(sheet, 1), this.sheets));
    const missing = [...new Set(wanted.filter((sheet) => !this.described.has(sheet)))];
    if (missing.length > 0) this.describe(missing);
    return Promise.all(wanted.map((sheet) => this.described.get(sheet) as Promise<Face>));
  }

  release(): void {
    this.source.release();
  }

  private describe(sheets: number[]): void {
    const plan = this.host.plan(this.source.value, this.steps, sheets);
    for (const sheet of sheets) {
      const face = plan.then(({ faces }) => {
        const described = faces.find((candidate) => candidate.sheet === sheet);
        if (described === undefined) throw new Error(`the plan holds no face ${sheet}`);
        return described;
      });
      face.catch(() => {
        if (this.described.get(sheet) === face) this.described.delete(sheet);
      });
      this.described.set(sheet, face);
    }
  }
}
