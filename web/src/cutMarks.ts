// Cut marks are drawn in the sheet's margin, outside the grid: the room they need there, the hint
// shown while the margin is narrower, and the margin they are given when turned on without room.
import type { Settings } from './settings';

// The narrowest margin that the engine draws cut marks in.
export const CUT_MARK_ROOM_PT = 6;
// The margin they are given when turned on in a narrower one.
export const MARGIN_FOR_CUT_MARKS_PT = 18;

type CutMarkSettings = Pick<Settings, 'cutMarks' | 'marginPt'>;

// The hint under Cut marks while they are on and have no room; null otherwise.
export function cutMarksHint(settings: Readonly<CutMarkSettings>): string | null {
  return settings.cutMarks && settings.marginPt < CUT_MARK_ROOM_PT
    ? `Cut marks need a sheet margin of at least ${CUT_MARK_ROOM_PT} pt.`
    : null;
}

// Cut marks turned on in a margin too narrow for them widen it.
export function withRoomForCutMarks<T extends CutMarkSettings>(settings: T): T {
  return cutMarksHint(settings) === null ? settings : { ...settings, marginPt: MARGIN_FOR_CUT_MARKS_PT };
}
