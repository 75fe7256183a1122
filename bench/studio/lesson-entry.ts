// The lesson's backup and restore, for the lesson benchmark's page.
import { restoreAtLoad, writeBackup, PRACTICE_KEYS } from '../../shared/tour/backup';

(window as unknown as Record<string, unknown>).lessonBench = { restoreAtLoad, writeBackup, PRACTICE_KEYS };
