// The SVG import in Chromium or in the application, each figure against its peer in the same run:
// 1. 400 black squares each with a white dot cut out, read by the SVG reader, against its
//    grey twin (the same file with grey dots: nothing to cut);
// 2. the longest main-thread task while 100 drawings and 8 heavy files (the squares, a
//    mascot with many white details, an icon of strokes and dashes, a logo of 880 KB, a
//    file refused for its points, a <use> bomb, a 20 MB file) are dropped on the studio,
//    against one 60 Hz frame;
// 3. 100 drawings dropped on the studio, read, placed, put in the project with one change
//    and the drawings grid drawn again (until the toast shows), against the same 100 texts
//    read and placed with the SVG reader alone (bundled on its own, loaded into the same page).
// Prints medians and ratios, in Chromium and then in the application (its own engine,
// WebKitGTK, through WebKitWebDriver). Asserts nothing. Build the site and the application first, then:
// [ROUNDS=n] xvfb-run -a node bench/studio/import.bench.mjs [port] [--no-app | --app-only]
// (KERNWELL_SITE_OUT picks the built site, KERNWELL_BINARY the application).
import { inApplication, inChromium, moduleBundle } from './studio-page.mjs';

const APP = !process.argv.includes('--no-app');
const CHROMIUM = !process.argv.includes('--app-only');
const PORT = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 4414);
const ROUNDS = Number(process.env.ROUNDS) || 9;
const FRAME = 1000 / 60;
const SVG = (body, vb = '0 0 1000 1000') => `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${vb}">${body}</svg>`;

/** 100 drawings on the template, each a letter-like shape with curves and a counter. */
export function drawings() {
  const cps = [];
  for (let c = 0x41; c <= 0x5a; c++) cps.push(c);
  for (let c = 0x61; c <= 0x7a; c++) cps.push(c);
  for (let c = 0x30; c <= 0x39; c++) cps.push(c);
  for (let c = 0xc0; cps.length < 100; c++) if (c !== 0xd7 && c !== 0xf7) cps.push(c);
  return cps.map((cp, i) => {
    const r = 180 + (i % 7) * 10, cx = 300 + (i % 5) * 20;
    const d = `M${cx - r} 600 C${cx - r} ${300 - i} ${cx + r} ${300 - i} ${cx + r} 600 S${cx - r} 900 ${cx - r} 600 Z `
      + `M${cx - r / 2} 600 C${cx - r / 2} 500 ${cx + r / 2} 500 ${cx + r / 2} 600 S${cx - r / 2} 700 ${cx - r / 2} 600 Z`;
    const stem = `<rect x="${cx + r - 60}" y="${200 + (i % 9) * 10}" width="60" height="${560 - (i % 9) * 10}" rx="12"/>`;
    return {
      name: 'uni' + cp.toString(16).toUpperCase().padStart(4, '0') + '.svg',
      cp,
      text: SVG(`<g transform="translate(${i % 3} 0)"><path fill-rule="evenodd" d="${d}"/>${stem}</g>`),
    };
  });
}

/** 400 black squares, each with a dot of the given colour painted right after it (39 KB). */
function dottedSquares(dot) {
  let b = '';
  for (let i = 0; i < 400; i++) {
    const x = (i % 20) * 50, y = Math.floor(i / 20) * 50;
    b += `<rect x="${x}" y="${y}" width="40" height="40"/><circle cx="${x + 20}" cy="${y + 20}" r="8" fill="${dot}"/>\n`;
  }
  return SVG(b);
}

/** A pseudo-random number from a seed (mulberry32). */
function random(seed) {
  return () => {
    seed |= 0;
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A blob of n points around (cx, cy), as smooth curves. */
function blob(rnd, cx, cy, r, n) {
  const pts = [];
  for (let k = 0; k < n; k++) {
    const a = (k / n) * Math.PI * 2, q = r * (0.75 + 0.5 * rnd());
    pts.push([cx + q * Math.cos(a), cy + q * Math.sin(a)]);
  }
  let d = `M${pts[0][0].toFixed(2)} ${pts[0][1].toFixed(2)}`;
  for (let k = 0; k < n; k++) {
    const p = pts[(k + 1) % n], m = pts[k];
    d += `Q${m[0].toFixed(2)} ${m[1].toFixed(2)} ${((m[0] + p[0]) / 2).toFixed(2)} ${((m[1] + p[1]) / 2).toFixed(2)}`;
  }
  return d + 'Z';
}

/** Heavy files as people have them. */
export function heavyFiles() {
  const rnd = random(51);
  // a mascot: a body, 150 white details (eyes, highlights, buttons) with dark pupils over some (30 KB)
  let mascot = `<path d="${blob(rnd, 500, 520, 360, 40)}"/>`;
  for (let k = 0; k < 150; k++) {
    const x = 250 + rnd() * 500, y = 250 + rnd() * 520;
    mascot += `<ellipse cx="${x.toFixed(1)}" cy="${y.toFixed(1)}" rx="${(6 + rnd() * 20).toFixed(1)}" ry="${(5 + rnd() * 14).toFixed(1)}" fill="#fff"/>`;
    if (k % 3 === 0) mascot += `<circle cx="${x.toFixed(1)}" cy="${y.toFixed(1)}" r="${(3 + rnd() * 5).toFixed(1)}" fill="#222"/>`;
  }
  // an icon of strokes: filled shapes with strokes, dashed rings, round caps and joins (64 KB)
  let icon = '';
  for (let k = 0; icon.length < 64_000; k++) {
    const x = 60 + (k % 12) * 75, y = 60 + Math.floor(k / 12) * 75;
    icon += `<path d="M${x} ${y} l${20 + (k % 5) * 4} ${10 + (k % 3) * 6} l-${10 + (k % 4) * 3} ${18} z" fill="#111" stroke="#000" stroke-width="${3 + (k % 4)}" stroke-linejoin="${k % 2 ? 'round' : 'miter'}"/>`;
    icon += `<circle cx="${x + 30}" cy="${y + 30}" r="14" fill="#fff" stroke="#000" stroke-width="3" stroke-dasharray="${4 + (k % 3)} 3" stroke-linecap="round"/>`;
  }
  // a logo of 880 KB: many detailed shapes, white cut-outs between them
  let logo = '';
  for (let k = 0; logo.length < 880_000; k++) {
    const x = 40 + rnd() * 920, y = 40 + rnd() * 920;
    logo += `<path d="${blob(rnd, x, y, 12 + rnd() * 30, 24)}"${k % 4 === 3 ? ' fill="#fff"' : ''}/>`;
  }
  // refused for its points: 465 KB of short lines
  const refused = `<path d="M0 0${'h1v1'.repeat(116_000)}"/>`;
  // a <use> bomb: each level repeats the one below ten times
  let bomb = '<rect id="l0" width="10" height="10"/>';
  for (let k = 1; k <= 6; k++) bomb += `<g id="l${k}">${`<use href="#l${k - 1}"/>`.repeat(10)}</g>`;
  return [
    { name: 'uniE000.svg', text: dottedSquares('#fff') },
    { name: 'uniE001.svg', text: SVG(mascot) },
    { name: 'uniE002.svg', text: SVG(icon) },
    { name: 'uniE003.svg', text: SVG(logo) },
    { name: 'uniE004.svg', text: SVG(refused) },
    { name: 'uniE005.svg', text: SVG(`<defs>${bomb}</defs><use href="#l6"/>`) },
    // 20 MB, made in the page (a comment of that size)
    { name: 'uniE006.svg', text: SVG('<path d="M0 0h10v10z"/><!--HUGE-->') },
    { name: 'uniE007.svg', text: dottedSquares('#888') },
  ];
}

/** Runs in the page (either engine). */
async function measure({ files, heavy, ROUNDS }) {
  const K = window.KERNWELL;
  const B = window.SvgBench;
  const huge = 'x'.repeat(20 * 1024 * 1024);
  for (const f of heavy) f.text = f.text.replace('<!--HUGE-->', `<!--${huge}-->`);
  const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  // The save and the preview font a change schedules run after it: let them finish first.
  const settle = () => new Promise((res) => setTimeout(() => requestAnimationFrame(() => setTimeout(res, 0)), 1500));
  const toastShows = (re) => new Promise((resolve) => {
    const t = document.getElementById('toast');
    const mo = new MutationObserver(() => {
      if (re.test(t.textContent ?? '')) {
        mo.disconnect();
        resolve(t.textContent);
      }
    });
    mo.observe(t, { childList: true, characterData: true, subtree: true });
  });
  const drop = (list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(f);
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  };
  const fresh = () => {
    // The list holds exactly the 100 characters (and the heavy files' own), so the grid shows only imported drawings.
    const extra = files.filter((f) => f.cp >= 0xc0).map((f) => String.fromCodePoint(f.cp)).join('') + '\uE000\uE001\uE002\uE003\uE004\uE005\uE006\uE007';
    K.load(JSON.stringify({ ...K.blank(), sets: { upper: true, lower: true, digits: true }, extra, auto: false, step: 5, mode: 'studio' }));
  };

  // 1. 400 white cut-outs against the grey twin, read by the reader alone.
  const cut = [], grey = [];
  const dots = heavy.find((f) => f.name === 'uniE000.svg').text, twin = heavy.find((f) => f.name === 'uniE007.svg').text;
  for (let r = 0; r < ROUNDS + 2; r++) {
    for (const [text, out] of r % 2 ? [[dots, cut], [twin, grey]] : [[twin, grey], [dots, cut]]) {
      const t = text.replace('viewBox="0', `viewBox="${r}`);
      const t0 = performance.now();
      B.readSvg(t);
      if (r >= 2) out.push(performance.now() - t0);
      await frame();
    }
  }

  // 2. The longest main-thread task while 100 drawings and the heavy files are dropped.
  const longest = [], longTasks = [];
  let toast = '';
  for (let r = 0; r < 3; r++) {
    fresh();
    const list = [...files, ...heavy].map((f) => new File([f.text.replace('viewBox="0', `viewBox="${r}`)], f.name, { type: 'image/svg+xml' }));
    await settle();
    let gap = 0, last = performance.now(), running = true;
    const ch = new MessageChannel();
    ch.port1.onmessage = () => {
      const now = performance.now();
      gap = Math.max(gap, now - last);
      last = now;
      if (running) ch.port2.postMessage(0);
    };
    let lt = 0;
    const obs = typeof PerformanceObserver === 'function' && (PerformanceObserver.supportedEntryTypes ?? []).includes('longtask')
      ? new PerformanceObserver((l) => { for (const e of l.getEntries()) lt = Math.max(lt, e.duration); })
      : null;
    obs?.observe({ entryTypes: ['longtask'] });
    const done = toastShows(/^Added /);
    ch.port2.postMessage(0);
    drop(list);
    toast = await done;
    await settle();
    running = false;
    obs?.disconnect();
    longest.push(gap);
    if (obs) longTasks.push(lt);
  }

  // 3. Through the page against the reader alone.
  const through = [], floor = [];
  const viaPage = async (r) => {
    fresh();
    const list = files.map((f) => new File([f.text.replace('translate(', `translate(${r}`)], f.name, { type: 'image/svg+xml' }));
    await settle();
    const done = toastShows(/^Added 100 drawings\./);
    const t0 = performance.now();
    drop(list);
    await done;
    through.push(performance.now() - t0);
    if (document.querySelectorAll('.dw-tile.has').length < 100) throw new Error('not every drawing shows');
  };
  const alone = async (r) => {
    const list = files.map((f) => new File([f.text.replace('translate(', `translate(1${r}`)], f.name, { type: 'image/svg+xml' }));
    const S = K.state();
    await settle();
    const t1 = performance.now();
    let placed = 0;
    for (let i = 0; i < files.length; i++) {
      const text = await list[i].text();
      if (B.placeDrawing(B.readSvg(text), files[i].cp, { svg: text }, S)) placed++;
    }
    floor.push(performance.now() - t1);
    if (placed !== 100) throw new Error('the floor placed ' + placed);
  };
  // Alternating which goes first, so neither always meets a warmer or a busier page.
  for (let r = 0; r < ROUNDS; r++) {
    if (r % 2) {
      await alone(r);
      await viaPage(r);
    } else {
      await viaPage(r);
      await alone(r);
    }
  }
  return {
    cut: median(cut), grey: median(grey),
    longest: Math.max(...longest), longTask: longTasks.length ? Math.max(...longTasks) : null, toast,
    through: median(through), floor: median(floor),
  };
}

function report(engine, r) {
  console.log(`${engine}:`);
  console.log(`  400 white cut-outs read: ${r.cut.toFixed(1)} ms; its grey twin ${r.grey.toFixed(1)} ms (medians of ${ROUNDS})`);
  console.log(`  ratio: ${(r.cut / r.grey).toFixed(2)} (aim: within 2)`);
  console.log(`  100 drawings and 8 heavy files dropped: longest main-thread task ${r.longest.toFixed(1)} ms`
    + (r.longTask !== null ? ` (longest task the engine reports: ${r.longTask.toFixed(1)} ms)` : ''));
  console.log(`  ratio to one 60 Hz frame (${FRAME.toFixed(1)} ms): ${(r.longest / FRAME).toFixed(2)} (aim: no task over 50 ms, ${(50 / FRAME).toFixed(1)} frames)`);
  console.log(`  the toast: ${r.toast}`);
  console.log(`  100 SVGs through the page: ${r.through.toFixed(1)} ms; read and placed with the reader alone: ${r.floor.toFixed(1)} ms (medians of ${ROUNDS})`);
  console.log(`  ratio: ${(r.through / r.floor).toFixed(2)} (aim: within 1.5)`);
}

if (import.meta.url === new URL(process.argv[1], 'file://').href) {
  const bundle = await moduleBundle('studio/svg/index.ts', 'SvgBench');
  const args = { files: drawings(), heavy: heavyFiles(), ROUNDS };
  if (CHROMIUM) report('Chromium', await inChromium({ port: PORT, bundle, measure, args }));
  if (APP) report('WebKitGTK (the application)', await inApplication({ bundle, name: 'SvgBench', measure, args }));
}
