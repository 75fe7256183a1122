// The front page, and what the site shows for a place that is not built yet:
// an address the site does not have comes here (the server's fallback), and
// gets a page that says what is coming instead of the front page.

/** Places on their way, by the page's name, with what they will hold. */
export const COMING: Record<string, { title: string; what: string }> = {
  daily: { title: 'Daily practice', what: 'A few minutes of lettering and typing every day, with measured challenges and a calendar of your streaks.' },
  draw: { title: 'The draw', what: 'One letter a day, drawn by everyone, and a gallery of how differently the same letter can look.' },
  tutorials: { title: 'Tutorials', what: 'Short lessons on drawing letters, spacing them and making a font that reads well.' },
  pen: { title: 'The pen', what: 'A guided tour of the pen, the brush and the broad nib, and what each one does to a stroke.' },
  ranks: { title: 'Ranks and seals', what: 'The belts and seals you earn as your fonts and your practice grow.' },
  arcade: { title: 'Arcade', what: 'Type games played in your own fonts: races, rain, ladders and more.' },
  typing: { title: 'Typing', what: 'A typing room where you type in a font of your choice and see how you type.' },
  feed: { title: "Today's edition", what: 'The day\u2019s edition: new fonts, letters people drew and things to react to.' },
};

/** The page's name for an address: "" for the front page itself. */
export function pageName(path: string): string {
  let p = path;
  try { p = decodeURIComponent(path); } catch { /* kept as given */ }
  const last = p.replace(/\/+$/, '').split('/').pop() ?? '';
  const name = last.replace(/\.html$/, '');
  return name === 'index' ? '' : name;
}

function show(): void {
  const doc = document;
  const name = pageName(location.pathname);
  if (!name) {
    doc.documentElement.dataset.page = 'front';
    return;
  }
  doc.documentElement.dataset.page = 'coming';
  const known = Object.prototype.hasOwnProperty.call(COMING, name) ? COMING[name] : null;
  const title = known ? known.title : 'This page';
  const front = doc.getElementById('front');
  const coming = doc.getElementById('coming');
  if (front) front.hidden = true;
  if (coming) coming.hidden = false;
  const t = doc.getElementById('soonTitle');
  if (t) t.textContent = known ? title + ' is on its way.' : 'This page is on its way.';
  const w = doc.getElementById('soonWhat');
  if (w) w.textContent = known ? known.what : 'It is not part of kernwell yet.';
  doc.title = title + ' \u00b7 coming soon \u00b7 kernwell';
  // In the application the front page is home, which a link to the bare front page
  // would only show again where it already is: this goes to the person's fonts.
  const frontBtn = doc.getElementById('soonFront') as HTMLAnchorElement | null;
  if (frontBtn && doc.documentElement.getAttribute('data-shell') === 'desktop') {
    frontBtn.textContent = 'Your fonts';
    frontBtn.href = '/index.html#fonts';
  }
  doc.querySelectorAll<HTMLAnchorElement>('.hdr nav a').forEach((a) => {
    if (pageName(new URL(a.href, location.href).pathname) !== name) return;
    a.setAttribute('aria-current', 'page');
    // the place whose menu holds the page is the current place
    a.closest('.hdr-pl')?.querySelector('.hdr-place')?.setAttribute('aria-current', 'page');
  });
}

show();
