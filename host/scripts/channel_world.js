// The command channel's other half, in a world of its own on the window's
// top page: no page script can reach its variables or its functions. It takes
// each command the page object (channel.js) hands it in an event, builds the
// request body itself from bytes or JSON text only, and sends it with the
// channel's key and the body's length, which the host requires before it
// reads a body at all. The host appends the key as this function's argument.
//
// Bytes go in pieces, one request each, asked of the page object one at a
// time as the host takes them: a large file is never copied whole, and the
// host writes it while the rest is on its way. The request of the last piece
// gets the command's answer; the others are answered when the host has taken
// the piece (or with the answer, when the command has one already).
(function (key) {
  'use strict';
  if (window.top !== window || location.protocol !== 'kernwell:' || location.host !== 'localhost') return;

  const ASK = 'kernwell:command';
  const ABANDON = 'kernwell:abandon';
  const ANSWER = 'kernwell:answer';
  const PIECE = 'kernwell:piece';
  const PIECE_BYTES = 'kernwell:piece-bytes';
  const PIECE_SIZE = 4 << 20;
  const TAKEN = 202;
  // Headers of these names are the channel's own.
  const OWN_HEADERS = /^(x-kernwell-|content-type$|content-length$)/i;
  const running = new Map();

  function reply(id, ok, text) {
    document.dispatchEvent(new CustomEvent(ANSWER, { detail: { id, ok, text } }));
  }

  function requestOf(detail) {
    if (!detail || typeof detail !== 'object') return null;
    const { id, name, body, json, pieces, length, headers } = detail;
    if (typeof id !== 'string' || typeof name !== 'string' || !/^[a-z_]{1,64}$/.test(name)) return null;
    let bytes = null;
    let total = null;
    if (pieces === true && Number.isSafeInteger(length) && length >= 0) total = length;
    else if (body === null || body === undefined) bytes = null;
    else if (json === true && typeof body === 'string') bytes = new TextEncoder().encode(body);
    else return { id, error: 'a command takes bytes or JSON arguments' };
    const sent = {};
    if (headers && typeof headers === 'object') {
      for (const name of Object.keys(headers)) {
        const value = headers[name];
        if (typeof value === 'string' && !OWN_HEADERS.test(name)) sent[name] = value;
      }
    }
    sent['x-kernwell-channel'] = key;
    if (bytes) sent['content-type'] = 'application/json';
    return { id, name, bytes, total, headers: sent };
  }

  // One piece of a command's bytes, asked of the page object: its copy, or
  // null when it has none of that length.
  let asked = null;
  document.addEventListener(PIECE_BYTES, (event) => {
    const detail = event.detail;
    if (!asked || !detail || detail.id !== asked.id || detail.offset !== asked.offset) return;
    if (detail.bytes instanceof ArrayBuffer && detail.bytes.byteLength === asked.size) asked.bytes = detail.bytes;
  });
  function pieceOf(id, offset, size) {
    if (size === 0) return new ArrayBuffer(0);
    asked = { id, offset, size, bytes: null };
    try {
      document.dispatchEvent(new CustomEvent(PIECE, { detail: { id, offset, size } }));
      return asked.bytes;
    } finally {
      asked = null;
    }
  }

  function post(name, body, headers, signal) {
    return fetch('kernwell://localhost/__cmd/' + name, { method: 'POST', body, headers, cache: 'no-store', signal });
  }

  function send(request, signal) {
    if (request.total === null) {
      const headers = { ...request.headers, 'x-kernwell-length': String(request.bytes ? request.bytes.byteLength : 0) };
      return post(request.name, request.bytes || undefined, headers, signal)
        .then((response) => response.text().then((text) => reply(request.id, response.ok, text)));
    }
    const ids = crypto.getRandomValues(new Uint8Array(16));
    const body = Array.from(ids, (b) => b.toString(16).padStart(2, '0')).join('');
    const total = request.total;
    let sending = null;  // the offset of the piece on its way
    // The host is told that a body it began to take will not be whole (the
    // page let go between two pieces, or the bytes are gone) with a piece of
    // nothing, and writes nothing.
    const giveUp = () => {
      if (sending === null || sending >= total) return;
      const headers = { ...request.headers, 'x-kernwell-body': body, 'x-kernwell-offset': String(sending), 'x-kernwell-total': String(total), 'x-kernwell-length': '0' };
      post(request.name, undefined, headers).catch(() => {});
    };
    const next = (offset) => {
      if (offset > 0) sending = offset;  // the host has the body's first piece
      const size = Math.min(PIECE_SIZE, total - offset);
      const headers = {
        ...request.headers,
        'content-type': 'application/octet-stream',
        'x-kernwell-body': body,
        'x-kernwell-offset': String(offset),
        'x-kernwell-total': String(total),
      };
      const bytes = pieceOf(request.id, offset, size);
      if (!bytes) {
        giveUp();
        return reply(request.id, false, "the file's bytes changed while they were being saved");
      }
      headers['x-kernwell-length'] = String(size);
      return post(request.name, bytes, headers, signal).then((response) => {
        if (response.status !== TAKEN) return response.text().then((text) => reply(request.id, response.ok, text));
        if (offset + size >= total) return reply(request.id, false, 'kernwell did not answer');
        return next(offset + size);
      });
    };
    return next(0).catch((err) => {
      if (signal.aborted) giveUp();
      throw err;
    });
  }

  document.addEventListener(ASK, (event) => {
    let request;
    try {
      request = requestOf(event.detail);
    } catch (err) {
      request = null;  // a body that cannot cross (a shared buffer): no command
    }
    if (!request) return;
    event.preventDefault();
    if (request.error) return reply(request.id, false, request.error);
    const abandon = new AbortController();
    running.set(request.id, abandon);
    Promise.resolve().then(() => send(request, abandon.signal))
      .catch(() => reply(request.id, false, 'kernwell did not answer'))
      .finally(() => running.delete(request.id));
  });

  document.addEventListener(ABANDON, (event) => {
    const detail = event.detail;
    const abandon = detail && typeof detail.id === 'string' ? running.get(detail.id) : null;
    if (abandon) abandon.abort();
  });
})
