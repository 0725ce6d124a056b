// From `Settings` to the engine: which operations run, in which order, with which option records.
import type { Settings } from './settings';

export type Layout = 'booklet' | 'mini' | 'nup' | 'cutstack' | 'repeat' | 'numbers' | 'crop';

export interface EngineStep {
  layout: Layout;
  // The engine's option record; a plain number of points for "crop".
  options: Record<string, unknown> | number;
}

// One record for both booklets; the mini-booklet has no signatures and no creep.
export function bookletOptions(settings: Readonly<Settings>): Record<string, unknown> {
  const isBooklet = settings.format === 'booklet';
  return {
    paper: settings.paper,
    landscape: settings.landscape,
    binding: settings.binding,
    signaturePages: isBooklet ? settings.signaturePages : 0,
    creepPt: isBooklet ? settings.creepPt : 0,
    gutterPt: settings.gutterPt,
    flipBacks: settings.flipBacks,
    manualDuplex: settings.manualDuplex,
    prependBlank: settings.prependBlank,
    cropMarks: settings.cropMarks,
    mirror: settings.mirror,
    sourceBox: settings.sourceBox,
    autoRotate: settings.autoRotate,
  };
}

export function numberingOptions(settings: Readonly<Settings>): Record<string, unknown> {
  return {
    position: settings.pnPosition,
    startAt: settings.pnStart,
    skipFirst: settings.pnSkip,
    fontSizePt: settings.pnSize,
    marginPt: settings.pnMargin,
    format: settings.pnFormat === '' ? '{n}' : settings.pnFormat,
  };
}

// The scale is a percentage while the mode is "custom", else the mode's own name.
export function nUpOptions(settings: Readonly<Settings>): Record<string, unknown> {
  return {
    paper: settings.paper,
    landscape: settings.landscape,
    cols: settings.cols,
    rows: settings.rows,
    direction: settings.direction,
    scale: settings.scaleMode === 'custom' ? settings.scalePercent : settings.scaleMode,
    cellBorderPt: settings.cellBorderPt,
    cropMarks: settings.cropMarks,
    mirror: settings.mirror,
    sourceBox: settings.sourceBox,
    autoRotate: settings.autoRotate,
    cutMarks: settings.cutMarks,
    gapPt: settings.gapPt,
    marginPt: settings.marginPt,
  };
}

// Cut and stack and step and repeat: the grid's record, printed on one side or on both.
export function cuttingOptions(settings: Readonly<Settings>): Record<string, unknown> {
  return { ...nUpOptions(settings), doubleSided: settings.doubleSided };
}

// The operations for the current format; each step works on the output of the one before.
// Numbering before a booklet is the only chain, and only the booklets know it.
export function engineSteps(settings: Readonly<Settings>): EngineStep[] {
  const numbering: EngineStep = { layout: 'numbers', options: numberingOptions(settings) };
  switch (settings.format) {
    case 'booklet':
    case 'mini': {
      const imposing: EngineStep = { layout: settings.format, options: bookletOptions(settings) };
      return settings.chainNumbers ? [numbering, imposing] : [imposing];
    }
    case 'nup':
      return [{ layout: 'nup', options: nUpOptions(settings) }];
    case 'cutstack':
    case 'repeat':
      return [{ layout: settings.format, options: cuttingOptions(settings) }];
    case 'numbers':
      return [numbering];
    case 'crop':
      return [{ layout: 'crop', options: settings.cropMarginPt }];
    default:
      throw new Error(`unknown format ${settings.format}`);
  }
}
