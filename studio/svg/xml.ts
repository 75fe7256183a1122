// A small, strict XML reader for drawings: elements, attributes, text of style elements,
// comments, CDATA, processing instructions, character references and the internal
// entities of a DOCTYPE (as drawing apps write them), bounded in entity expansion.
// It runs wherever a drawing is read: on the page, in a worker and in the headless builder.

/** An element of a read drawing. */
export interface XmlElement {
  /** The qualified name as written ("svg", "xlink:href" style prefixes kept). */
  name: string;
  /** The name without its prefix. */
  localName: string;
  attrs: Map<string, string>;
  children: XmlElement[];
  parent: XmlElement | null;
  /** The element's own text and CDATA, kept for style elements only. */
  text: string;
}

export class XmlError extends Error {}

/** Characters entity references may add to a document, all together. */
const MAX_EXPANSION = 1_000_000;
const MAX_ENTITY_DEPTH = 16;

const PREDEFINED: Record<string, string> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

const isSpace = (c: number): boolean => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;
const NAME_START = /[A-Za-z_:\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u02FF\u0370-\u037D\u037F-\u1FFF\u200C\u200D\u2070-\u218F\u2C00-\u2FEF\u3001-\uD7FF\uF900-\uFDCF\uFDF0-\uFFFD\uD800-\uDBFF]/;

/** Reads an XML text into its root element; throws XmlError when it is not well formed. */
export function parseXml(input: string): XmlElement {
  const s = input.charCodeAt(0) === 0xfeff ? input.slice(1) : input;
  const n = s.length;
  let i = 0;
  const entities = new Map<string, string>();
  let expanded = 0;
  const fail = (why: string): never => {
    throw new XmlError(why);
  };

  const readName = (): string => {
    const start = i;
    if (i >= n || !NAME_START.test(s[i])) fail('name expected');
    i++;
    while (i < n) {
      const c = s.charCodeAt(i);
      if (isSpace(c) || c === 0x3e || c === 0x2f || c === 0x3d || c === 0x3c || c === 0x22 || c === 0x27 || c === 0x3b) break;
      i++;
    }
    return s.slice(start, i);
  };
  const skipSpace = (): void => {
    while (i < n && isSpace(s.charCodeAt(i))) i++;
  };

  /** Replaces references in a text (attribute values and style text). */
  const expand = (t: string, depth: number, attr: boolean): string => {
    if (t.indexOf('&') < 0) return attr ? t.replace(/[\t\n\r]/g, ' ') : t;
    let out = '';
    let k = 0;
    while (k < t.length) {
      const amp = t.indexOf('&', k);
      if (amp < 0) {
        out += t.slice(k);
        break;
      }
      out += t.slice(k, amp);
      const semi = t.indexOf(';', amp);
      if (semi < 0 || semi - amp > 64) fail('bad reference');
      const ref = t.slice(amp + 1, semi);
      k = semi + 1;
      if (ref[0] === '#') {
        const cp = ref[1] === 'x' ? parseInt(ref.slice(2), 16) : parseInt(ref.slice(1), 10);
        const ok = /^#(x[0-9a-fA-F]+|[0-9]+)$/.test(ref) && cp > 0 && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        if (!ok) fail('bad character reference');
        out += String.fromCodePoint(cp);
        continue;
      }
      if (PREDEFINED[ref] !== undefined) {
        out += PREDEFINED[ref];
        continue;
      }
      const v = entities.get(ref);
      if (v === undefined) fail('undefined entity');
      if (depth >= MAX_ENTITY_DEPTH) fail('entities nest too deep');
      const r = expand(v as string, depth + 1, attr);
      expanded += r.length;
      if (expanded > MAX_EXPANSION) fail('entities expand too far');
      out += r;
    }
    return attr ? out.replace(/[\t\n\r]/g, ' ') : out;
  };

  const expect = (lit: string): void => {
    if (!s.startsWith(lit, i)) fail(lit + ' expected');
    i += lit.length;
  };
  const skipTo = (lit: string): void => {
    const at = s.indexOf(lit, i);
    if (at < 0) fail(lit + ' expected');
    i = at + lit.length;
  };

  /** The rest of a declaration, quoted text and all, up to and past its ">". */
  const skipDeclaration = (): void => {
    while (i < n && s[i] !== '>') {
      if (s[i] === '"' || s[i] === "'") {
        const q = s[i++];
        skipTo(q);
      } else i++;
    }
    expect('>');
  };

  /** The DOCTYPE: its internal subset's general entities are kept, everything else skipped. */
  const doctype = (): void => {
    expect('<!DOCTYPE');
    while (i < n && s[i] !== '[' && s[i] !== '>') {
      if (s[i] === '"' || s[i] === "'") {
        const q = s[i++];
        skipTo(q);
      } else i++;
    }
    if (s[i] === '[') {
      i++;
      while (true) {
        skipSpace();
        if (i >= n) fail('unclosed DOCTYPE');
        if (s[i] === ']') {
          i++;
          break;
        }
        if (s.startsWith('<!--', i)) skipTo('-->');
        else if (s.startsWith('<?', i)) skipTo('?>');
        else if (s.startsWith('<!ENTITY', i)) {
          i += 8;
          skipSpace();
          let param = false;
          if (s[i] === '%') {
            param = true;
            i++;
            skipSpace();
          }
          const name = readName();
          skipSpace();
          if (s[i] === '"' || s[i] === "'") {
            const q = s[i++];
            const end = s.indexOf(q, i);
            if (end < 0) fail('unclosed entity');
            const value = s.slice(i, end);
            i = end + 1;
            if (!param && !entities.has(name)) entities.set(name, value);
          }
          // external entities (SYSTEM, PUBLIC) are never fetched
          skipDeclaration();
        } else if (s.startsWith('<!', i)) {
          skipDeclaration();
        } else if (s[i] === '%') {
          skipTo(';');
        } else fail('bad DOCTYPE');
      }
      skipSpace();
    }
    expect('>');
  };

  /** Comments, processing instructions and white space outside the root. */
  const misc = (allowDoctype: boolean): void => {
    while (true) {
      skipSpace();
      if (s.startsWith('<!--', i)) skipTo('-->');
      else if (s.startsWith('<?', i)) skipTo('?>');
      else if (allowDoctype && s.startsWith('<!DOCTYPE', i)) {
        doctype();
        allowDoctype = false;
      } else return;
    }
  };

  misc(true);
  if (s[i] !== '<') fail('no root element');

  let root: XmlElement | null = null;
  const stack: XmlElement[] = [];
  while (i < n) {
    const parent = stack[stack.length - 1] ?? null;
    if (s.charCodeAt(i) !== 0x3c) {
      // text
      const lt = s.indexOf('<', i);
      const end = lt < 0 ? n : lt;
      if (!parent) {
        if (s.slice(i, end).trim()) fail('text outside the root');
      } else if (parent.localName === 'style') parent.text += expand(s.slice(i, end), 0, false);
      else if (s.indexOf('&', i) >= 0 && s.indexOf('&', i) < end) expand(s.slice(i, end), 0, false); // references must still be well formed
      i = end;
      continue;
    }
    if (s.startsWith('<!--', i)) {
      skipTo('-->');
      continue;
    }
    if (s.startsWith('<![CDATA[', i)) {
      if (!parent) fail('CDATA outside the root');
      const start = i + 9;
      skipTo(']]>');
      if ((parent as XmlElement).localName === 'style') (parent as XmlElement).text += s.slice(start, i - 3);
      continue;
    }
    if (s.startsWith('<?', i)) {
      skipTo('?>');
      continue;
    }
    if (s.startsWith('</', i)) {
      i += 2;
      const name = readName();
      skipSpace();
      expect('>');
      const open = stack.pop();
      if (!open || open.name !== name) fail('mismatched end tag');
      if (!stack.length) break;
      continue;
    }
    if (s[i + 1] === '!') fail('unexpected declaration');
    if (!parent && root) fail('a second root');
    i++;
    const name = readName();
    const colon = name.indexOf(':');
    const el: XmlElement = { name, localName: colon >= 0 ? name.slice(colon + 1) : name, attrs: new Map(), children: [], parent, text: '' };
    while (true) {
      const before = i;
      skipSpace();
      if (i >= n) fail('unclosed tag');
      const c = s[i];
      if (c === '>' || c === '/') break;
      if (i === before) fail('space expected between attributes');
      const an = readName();
      skipSpace();
      expect('=');
      skipSpace();
      const q = s[i];
      if (q !== '"' && q !== "'") fail('quoted value expected');
      const end = s.indexOf(q, i + 1);
      if (end < 0) fail('unclosed value');
      const raw = s.slice(i + 1, end);
      if (raw.indexOf('<') >= 0) fail('< in a value');
      i = end + 1;
      if (el.attrs.has(an)) fail('repeated attribute');
      el.attrs.set(an, expand(raw, 0, true));
    }
    if (parent) parent.children.push(el);
    else root = el;
    if (s[i] === '/') {
      i++;
      expect('>');
      if (!parent) break;
    } else {
      i++;
      stack.push(el);
    }
  }
  if (stack.length || !root) fail('unclosed element');
  misc(false);
  if (i < n) fail('content after the root');
  return root as XmlElement;
}

/** An attribute by name; `href` also answers a prefixed href (xlink:href). */
export function attr(el: XmlElement, name: string): string | null {
  const v = el.attrs.get(name);
  if (v !== undefined) return v;
  if (name === 'href') {
    for (const [k, val] of el.attrs) if (k.endsWith(':href')) return val;
  }
  return null;
}

/** Whether `a` is `b` or one of its ancestors. */
export function containsEl(a: XmlElement, b: XmlElement): boolean {
  for (let e: XmlElement | null = b; e; e = e.parent) if (e === a) return true;
  return false;
}

/** Every element in document order, the root first. */
export function allElements(root: XmlElement): XmlElement[] {
  const out: XmlElement[] = [];
  const stack: XmlElement[] = [root];
  while (stack.length) {
    const e = stack.pop() as XmlElement;
    out.push(e);
    for (let k = e.children.length - 1; k >= 0; k--) stack.push(e.children[k]);
  }
  return out;
}
