// The challenge runner's page script: publishes PimChallengeRunner once.
import { createRunner } from './runner';

if (!window.PimChallengeRunner || typeof window.PimChallengeRunner.open !== 'function') window.PimChallengeRunner = createRunner(window);
