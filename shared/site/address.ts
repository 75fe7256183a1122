// The product's web site address, fixed when the site is built: the environment
// variable VITE_KERNWELL_SITE (such as "https://example.org") at build time. It
// is empty unless the build names one; pages that would print it (the invite)
// then leave the address out rather than guess one.

const clean = (v: unknown): string => {
  if (typeof v !== 'string') return '';
  const s = v.trim().replace(/\/+$/, '');
  try {
    const u = new URL(s);
    return u.protocol === 'https:' || u.protocol === 'http:' ? u.origin : '';
  } catch {
    return '';
  }
};

/** The product's web site (an origin without a trailing "/"), or empty text when the build names none. */
export const SITE_ADDRESS: string = clean(import.meta.env?.VITE_KERNWELL_SITE);

/** Cleans a candidate address the same way (for tests and other builds). */
export const siteAddressOf = clean;
