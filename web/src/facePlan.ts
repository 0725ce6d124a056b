// What the engine says a sheet face holds (the host's `plan` command and `POST /api/plan`): the
// face's size and, in drawing order, the source pages placed on it, the lines and rectangles
// stroked and the texts set. Coordinates are points on the face, origin at its lower-left corner,
// y upward.
import type { Box, Matrix, Point } from './faceGeometry';

export type Color = [number, number, number];

interface Clipped {
  // Polygons on the face; the item shows only inside every one of them.
  clip: Point[][];
}

// Source page `page` (counted from 0), its `box` in its own unrotated coordinates, taken to the
// face by `matrix`: its /Rotate, turns, flips and mirroring are all inside the matrix.
export interface PageItem extends Clipped {
  type: 'page';
  page: number;
  box: Box;
  matrix: Matrix;
}

// A stroked path through `points`, closed for a rectangle; butt caps and mitred joins.
export interface StrokeItem extends Clipped {
  type: 'line' | 'rect';
  points: Point[];
  width: number;
  color: Color;
}

// `text` in Helvetica at `size` points; `matrix` takes the text's own space (baseline from the
// origin, y upward) to the face.
export interface TextItem extends Clipped {
  type: 'text';
  text: string;
  font: string;
  size: number;
  matrix: Matrix;
  color: Color;
  opacity: number;
}

export type FaceItem = PageItem | StrokeItem | TextItem;

export interface Face {
  // Counted from 1.
  sheet: number;
  width: number;
  height: number;
  items: FaceItem[];
}

export interface FacePlan {
  // The faces of the whole output.
  sheets: number;
  // The layout has nothing to do: face k is page k of the source as a viewer shows it.
  unchanged: boolean;
  // The faces asked for, in the order asked.
  faces: Face[];
}

export function pageItems(face: Face): PageItem[] {
  return face.items.filter((item): item is PageItem => item.type === 'page');
}

// The host's answer, checked for what the preview relies on.
export function facePlanOf(answer: unknown): FacePlan {
  const plan = answer as Partial<FacePlan> | null;
  if (typeof plan?.sheets !== 'number' || !Array.isArray(plan.faces)) throw new Error('the host answered no face plan');
  return { sheets: plan.sheets, unchanged: plan.unchanged === true, faces: plan.faces };
}
