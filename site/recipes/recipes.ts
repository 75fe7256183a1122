// The recipes module: the rules a recipe follows, its values over time, how
// alike two recipes move, the market's check, playing a recipe on letters,
// shadows and answer rules. Nothing here needs a page except `play`, so the
// same checks run in Node.
import {
  BOUND, CHANNELS, CHANNELS_3D, EASES, LIMIT, ON, ORDERS, RESERVED, REST, SHADE, STYLE, THRESHOLDS,
} from './constants';
import { check, distance, fingerprint, signature, verdict } from './measure';
import { play } from './play';
import { rules } from './rules';
import { shadow } from './shadow';
import { facing, is3d, rank, value } from './track';
import type { PimRecipesApi } from './types';
import { validate } from './validate';

export const PimRecipes: PimRecipesApi = Object.freeze({
  validate,
  fingerprint,
  distance,
  verdict,
  check,
  signature,
  play,
  value,
  rank,
  is3d,
  facing,
  shadow,
  SHADE,
  REST,
  STYLE,
  CHANNELS_3D,
  rules,
  LIMIT,
  BOUND,
  CHANNELS,
  EASES,
  ORDERS,
  ON,
  RESERVED,
  THRESHOLDS,
});

export default PimRecipes;
