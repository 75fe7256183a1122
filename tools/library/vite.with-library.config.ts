// The site's build with the motion library among its classic scripts, served
// unhashed at /kernwell.js, as the main build will have it. Entries whose
// sources are not in this tree yet are left out, so the build runs anyway.
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import type { PluginOption } from 'vite';
import base from '../../vite.config.ts';
import { CLASSIC_SCRIPTS, classicScripts, type ClassicScript } from '../sitebuild/classic.ts';

const ROOT = resolve(import.meta.dirname, '../..');
const OUT = resolve(ROOT, process.env.KERNWELL_SITE_OUT ?? 'build/site');

export const LIBRARY_SCRIPT: ClassicScript = { entry: 'site/library/index.ts', script: 'kernwell.js' };

const present = CLASSIC_SCRIPTS.filter((c) => existsSync(resolve(ROOT, c.entry)) && c.script !== LIBRARY_SCRIPT.script);
const named = (p: PluginOption): string => (p && typeof p === 'object' && 'name' in p ? String(p.name) : '');

export default {
  ...base,
  plugins: [...(base.plugins ?? []).filter((p) => named(p) !== 'kernwell-classic-scripts'), classicScripts(ROOT, OUT, [...present, LIBRARY_SCRIPT])],
};
