// Where a link goes in the window: a tab, home, or one of home's places.

export type Section = 'fonts' | 'animations' | 'documents';

export type RouteTarget =
  /** `tour`: a lesson to run in the most recent font tab */
  | { to: 'font'; mode?: string; step?: number; tour?: string }
  | { to: 'doc'; id?: string; page: string }
  | { to: 'motion'; id?: string }
  | { to: 'home'; section?: Section }
  /** anything else of the application's own: home's places decide */
  | { to: 'place'; href: string };

const SECTIONS: Record<string, Section> = { '#fonts': 'fonts', '#animations': 'animations', '#documents': 'documents' };

/** A step index from the query, or undefined. */
function stepOf(text: string | null): number | undefined {
  if (text === null || text.trim() === '') return undefined;
  const n = Number(text);
  return Number.isInteger(n) && n >= 0 ? n : undefined;
}

/**
 * Whether an address has the given origin. Compared by scheme and host, since
 * an address of the application's own scheme has no origin of its own to the
 * URL parser.
 */
export function sameOrigin(url: URL, origin: string): boolean {
  let own: URL;
  try {
    own = new URL(origin);
  } catch {
    return false;
  }
  return url.protocol === own.protocol && url.host === own.host;
}

/**
 * The target of an address resolved against `base`; null when it does not
 * parse or belongs to another origin than `origin`.
 */
export function routeOf(address: string, base: string, origin: string): RouteTarget | null {
  let url: URL;
  try {
    url = new URL(address, base);
  } catch {
    return null;
  }
  if (!sameOrigin(url, origin)) return null;
  const path = url.pathname.replace(/^\/+/, '');
  const q = url.searchParams;
  switch (path) {
    case 'studio.html': {
      const tour = q.get('tour');
      if (tour && /^[a-z0-9-]{1,40}$/.test(tour)) {
        const at = stepOf(q.get('step'));
        return at === undefined ? { to: 'font', tour } : { to: 'font', step: at, tour };
      }
      const mode = q.get('mode');
      if (mode) return { to: 'font', mode };
      const step = stepOf(q.get('step'));
      return step === undefined ? { to: 'font' } : { to: 'font', step };
    }
    case 'app/doc.html': {
      const id = q.get('id');
      return id ? { to: 'doc', id, page: 'letter' } : { to: 'doc', page: q.get('new') || 'letter' };
    }
    case 'app/motion.html': {
      const id = q.get('id');
      return id ? { to: 'motion', id } : { to: 'motion' };
    }
    case 'app/shell.html':
      return { to: 'home' };
    case '':
    case 'index.html':
    case 'app/index.html': {
      const section = SECTIONS[url.hash];
      return section ? { to: 'home', section } : { to: 'home' };
    }
    case 'fonts.html':
      return { to: 'home', section: 'fonts' };
    case 'animation.html':
      return { to: 'home', section: 'animations' };
    default:
      return { to: 'place', href: url.href };
  }
}
