// Checking a picture before it is placed: a file with nothing in it, one cut
// short or broken, and one that does not read as a picture are refused with
// the reason, rather than placed as a broken picture or as its top rows.

export const PICTURE_MSG = {
  empty: 'That picture is empty: its file has nothing in it.',
  damaged: 'That picture is damaged: its file is cut short or broken.',
  unreadable: "That picture can't be read. PNG, JPEG, GIF, WebP and SVG pictures can.",
} as const;

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(b: Uint8Array, from: number, to: number): number {
  let c = 0xffffffff;
  for (let i = from; i < to; i++) c = CRC_TABLE[(c ^ b[i]) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

const starts = (b: Uint8Array, sig: readonly number[], at = 0) => sig.every((v, i) => b[at + i] === v);
const u32 = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;

/** A PNG whose every chunk is whole, with its check, up to the end chunk. */
function wholePng(b: Uint8Array): boolean {
  let at = 8;
  while (at + 12 <= b.length) {
    const len = u32(b, at);
    const end = at + 12 + len;
    if (end > b.length) return false;
    if (crc32(b, at + 4, at + 8 + len) !== u32(b, at + 8 + len)) return false;
    if (starts(b, [0x49, 0x45, 0x4e, 0x44], at + 4)) return true;
    at = end;
  }
  return false;
}

/** A JPEG with an end-of-picture mark after its scan. */
function wholeJpeg(b: Uint8Array): boolean {
  let scan = -1;
  for (let i = 2; i + 1 < b.length; i++) {
    if (b[i] === 0xff && b[i + 1] === 0xda) {
      scan = i;
      break;
    }
  }
  if (scan < 0) return false;
  for (let i = b.length - 2; i > scan; i--) if (b[i] === 0xff && b[i + 1] === 0xd9) return true;
  return false;
}

/** How the file's bytes hold up: whole, broken, or of a kind not looked into. */
function structure(b: Uint8Array): 'whole' | 'broken' | 'other' {
  if (starts(b, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return wholePng(b) ? 'whole' : 'broken';
  if (starts(b, [0xff, 0xd8, 0xff])) return wholeJpeg(b) ? 'whole' : 'broken';
  if (starts(b, [0x47, 0x49, 0x46, 0x38])) return b[b.length - 1] === 0x3b ? 'whole' : 'broken';
  if (starts(b, [0x52, 0x49, 0x46, 0x46]) && starts(b, [0x57, 0x45, 0x42, 0x50], 8)) {
    return u32(new Uint8Array([b[7], b[6], b[5], b[4]]), 0) + 8 <= b.length ? 'whole' : 'broken';
  }
  return 'other';
}

/** Whether the picture decodes in this page: raster pictures as a bitmap, drawings through an image element. */
function decodes(file: Blob, drawing: boolean): Promise<boolean> {
  if (!drawing) {
    if (typeof createImageBitmap !== 'function') return Promise.resolve(true);
    return createImageBitmap(file).then(
      (bmp) => {
        const ok = bmp.width > 0 && bmp.height > 0;
        bmp.close();
        return ok;
      },
      () => false,
    );
  }
  const url = URL.createObjectURL(new Blob([file], { type: 'image/svg+xml' }));
  const img = new Image();
  img.src = url;
  return img.decode().then(
    () => true,
    () => false,
  ).finally(() => URL.revokeObjectURL(url));
}

/** Why a picture cannot be placed, or null when it can. */
export async function pictureFault(file: Blob): Promise<string | null> {
  if (!file.size) return PICTURE_MSG.empty;
  const drawing = /^image\/svg\+xml\b/i.test(file.type);
  if (drawing) {
    const text = await file.text();
    const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
    if (parsed.getElementsByTagName('parsererror').length || parsed.documentElement?.localName !== 'svg') return PICTURE_MSG.unreadable;
  } else {
    const kind = structure(new Uint8Array(await file.arrayBuffer()));
    if (kind === 'broken') return PICTURE_MSG.damaged;
  }
  return (await decodes(file, drawing)) ? null : PICTURE_MSG.unreadable;
}
