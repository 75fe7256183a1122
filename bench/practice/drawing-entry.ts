// What the drawing benchmark puts on its page: the motion engine, the scores and the stage helpers.
import { createMotion } from '../../shared/motion/engine';
import * as S from '../../shared/challenge/score';
import { stageBox, layoutStrokes } from '../../shared/challenge/ink';

(window as unknown as Record<string, unknown>).B = { M: createMotion(window), S, stageBox, layoutStrokes };
