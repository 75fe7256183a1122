// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import type { KernwellApi } from '../engine/types';
import { wireStudioDownload } from './wire';

describe('the studio download button', () => {
  it('gets one click listener, so one press is one build', () => {
    const button = document.createElement('button');
    const add = vi.spyOn(button, 'addEventListener');
    const k = { state: () => ({}), toast: () => {}, save: async () => true } as unknown as KernwellApi;
    wireStudioDownload(Object.assign(window, { KERNWELL: k }), button);
    expect(add.mock.calls.filter(([type]) => type === 'click')).toHaveLength(1);
  });
});
