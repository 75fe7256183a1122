import { describe, expect, it, vi } from 'vitest';
import { bounded, SLOW } from './bounded';

describe('bounded', () => {
  it('gives what the step gives, in time', async () => {
    await expect(bounded(Promise.resolve(7), 50)).resolves.toBe(7);
    await expect(bounded(Promise.reject(new Error('no')), 50)).rejects.toThrow('no');
  });

  it('fails with its message once a step that never settles passes the bound', async () => {
    vi.useFakeTimers();
    try {
      const never = new Promise<never>(() => undefined);
      const a = bounded(never, 1000);
      const b = bounded(never, 1000, 'The pictures took too long.');
      vi.advanceTimersByTime(1000);
      await expect(a).rejects.toThrow(SLOW);
      await expect(b).rejects.toThrow('The pictures took too long.');
    } finally {
      vi.useRealTimers();
    }
  });
});
