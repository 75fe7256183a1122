// The challenge runner's page script: publishes PimChallengeRunner once.
import { createRunner } from './runner';
import type { PimChallengeRunnerApi } from './types';

const w = window as unknown as { PimChallengeRunner?: PimChallengeRunnerApi };
if (!w.PimChallengeRunner || typeof w.PimChallengeRunner.open !== 'function') w.PimChallengeRunner = createRunner(window);
