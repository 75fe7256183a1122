// Reading "/downloads/latest.json": which package each of the three platforms
// gets. Only https addresses are offered; a package's name is the last part of
// its address.

export type Platform = 'windows' | 'macos' | 'linux';
export interface Package { platform: Platform; name: string; url: string }
export interface Release { version: string; packages: Package[] }

/** The largest release file read. */
export const RELEASE_MAX = 65536;

const platformOf = (key: string): Platform | null => {
  const k = key.toLowerCase();
  if (/^(windows|win)/.test(k)) return 'windows';
  if (/^(darwin|macos|mac)/.test(k)) return 'macos';
  if (/^linux/.test(k)) return 'linux';
  return null;
};

/** The release a latest.json text describes, or null when it is not one. */
export function readRelease(text: string): Release | null {
  if (typeof text !== 'string' || text.length > RELEASE_MAX) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  const r = v as { version?: unknown; platforms?: unknown };
  const version = typeof r.version === 'string' && /^\d+(\.\d+){0,3}([-+][0-9A-Za-z.-]{1,40})?$/.test(r.version.trim()) ? r.version.trim() : '';
  if (!version || !r.platforms || typeof r.platforms !== 'object' || Array.isArray(r.platforms)) return null;
  const packages: Package[] = [];
  for (const [key, p] of Object.entries(r.platforms as Record<string, unknown>)) {
    const platform = platformOf(key);
    if (!platform || packages.some((x) => x.platform === platform)) continue;
    const raw = p && typeof p === 'object' ? (p as { url?: unknown }).url : undefined;
    if (typeof raw !== 'string') continue;
    let url: URL;
    try {
      url = new URL(raw);
    } catch {
      continue;
    }
    if (url.protocol !== 'https:' || url.username || url.password) continue;
    let name = '';
    try {
      name = decodeURIComponent(url.pathname.split('/').pop() ?? '');
    } catch {
      name = url.pathname.split('/').pop() ?? '';
    }
    name = name.replace(/[\u0000-\u001f\u007f-\u009f]/g, '').slice(0, 120);
    if (!name) continue;
    packages.push({ platform, name, url: url.href });
  }
  return { version, packages };
}
