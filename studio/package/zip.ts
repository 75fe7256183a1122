// A stored zip archive (no compression) with CRC-32 and UTF-8 names.

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

/** The standard CRC-32 (reflected polynomial 0xEDB88320). */
export function crc32(data: Uint8Array): number {
  let c = 0xffffffff;
  for (let i = 0; i < data.length; i++) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export interface ZipEntry {
  name: string;
  data: Uint8Array | string | ArrayBuffer;
}

const utf8 = new TextEncoder();

function bytesOf(d: ZipEntry['data']): Uint8Array {
  if (typeof d === 'string') return utf8.encode(d);
  if (d instanceof Uint8Array) return d;
  if (d instanceof ArrayBuffer) return new Uint8Array(d);
  throw new Error('A file for the archive has no data.');
}

/** The bytes of a stored zip holding the files in order. */
export function zipBytes(files: ZipEntry[]): Uint8Array {
  const items = files.map((f) => {
    if (!f || typeof f.name !== 'string' || !f.name) throw new Error('A file for the archive has no name.');
    const data = bytesOf(f.data);
    return { name: utf8.encode(f.name), data, crc: crc32(data) };
  });
  if (items.length > 0xffff) throw new Error('Too many files for one archive.');
  let size = 22;
  for (const it of items) size += 30 + it.name.length + it.data.length + 46 + it.name.length;
  if (size > 0xffffffff) throw new Error('The archive would be too large.');
  const out = new Uint8Array(size);
  const v = new DataView(out.buffer);
  let at = 0;
  const offsets: number[] = [];
  for (const it of items) {
    offsets.push(at);
    v.setUint32(at, 0x04034b50, true);
    v.setUint16(at + 4, 20, true);
    v.setUint16(at + 6, 0x0800, true);
    v.setUint16(at + 8, 0, true);
    v.setUint16(at + 10, 0, true);
    v.setUint16(at + 12, 0x21, true);
    v.setUint32(at + 14, it.crc, true);
    v.setUint32(at + 18, it.data.length, true);
    v.setUint32(at + 22, it.data.length, true);
    v.setUint16(at + 26, it.name.length, true);
    v.setUint16(at + 28, 0, true);
    out.set(it.name, at + 30);
    out.set(it.data, at + 30 + it.name.length);
    at += 30 + it.name.length + it.data.length;
  }
  const dirStart = at;
  items.forEach((it, i) => {
    v.setUint32(at, 0x02014b50, true);
    v.setUint16(at + 4, 20, true);
    v.setUint16(at + 6, 20, true);
    v.setUint16(at + 8, 0x0800, true);
    v.setUint16(at + 10, 0, true);
    v.setUint16(at + 12, 0, true);
    v.setUint16(at + 14, 0x21, true);
    v.setUint32(at + 16, it.crc, true);
    v.setUint32(at + 20, it.data.length, true);
    v.setUint32(at + 24, it.data.length, true);
    v.setUint16(at + 28, it.name.length, true);
    // extra 0, comment 0, disk 0, internal 0, external 0
    v.setUint32(at + 42, offsets[i], true);
    out.set(it.name, at + 46);
    at += 46 + it.name.length;
  });
  const dirSize = at - dirStart;
  v.setUint32(at, 0x06054b50, true);
  v.setUint16(at + 8, items.length, true);
  v.setUint16(at + 10, items.length, true);
  v.setUint32(at + 12, dirSize, true);
  v.setUint32(at + 16, dirStart, true);
  return out;
}

/** A zip archive of the files as a blob. */
export function zip(files: ZipEntry[]): Blob {
  return new Blob([zipBytes(files) as BlobPart], { type: 'application/zip' });
}
