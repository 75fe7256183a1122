// The command channel's other half, in a world of its own on the window's
// top page: no page script can reach its variables or its functions. It takes
// each command the page object (channel.js) hands it in an event, builds the
// request body itself from bytes or JSON text only, and sends it with the
// channel's key and the body's length, which the host requires before it
// reads a body at all. The host appends the key as this function's argument.
(function (key) {
  'use strict';
  if (window.top !== window || location.protocol !== 'kernwell:' || location.host !== 'localhost') return;

  const ASK = 'kernwell:command';
  const ABANDON = 'kernwell:abandon';
  const ANSWER = 'kernwell:answer';
  // Headers of these names are the channel's own.
  const OWN_HEADERS = /^(x-kernwell-|content-type$|content-length$)/i;
  const running = new Map();

  function reply(id, ok, text) {
    document.dispatchEvent(new CustomEvent(ANSWER, { detail: { id, ok, text } }));
  }

  function requestOf(detail) {
    if (!detail || typeof detail !== 'object') return null;
    const { id, name, body, json, headers } = detail;
    if (typeof id !== 'string' || typeof name !== 'string' || !/^[a-z_]{1,64}$/.test(name)) return null;
    let bytes = null;
    if (body === null || body === undefined) bytes = null;
    else if (json === true && typeof body === 'string') bytes = new TextEncoder().encode(body);
    else if (json !== true && body instanceof Uint8Array) bytes = body;
    else return { id, error: 'a command takes bytes or JSON arguments' };
    const sent = {};
    if (headers && typeof headers === 'object') {
      for (const name of Object.keys(headers)) {
        const value = headers[name];
        if (typeof value === 'string' && !OWN_HEADERS.test(name)) sent[name] = value;
      }
    }
    sent['x-kernwell-channel'] = key;
    sent['x-kernwell-length'] = String(bytes ? bytes.byteLength : 0);
    if (bytes) sent['content-type'] = json === true ? 'application/json' : 'application/octet-stream';
    return { id, name, bytes, headers: sent };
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
    fetch('kernwell://localhost/__cmd/' + request.name, {
      method: 'POST',
      body: request.bytes || undefined,
      headers: request.headers,
      cache: 'no-store',
      signal: abandon.signal,
    }).then((response) => response.text().then((text) => reply(request.id, response.ok, text)))
      .catch(() => reply(request.id, false, 'kernwell did not answer'))
      .finally(() => running.delete(request.id));
  });

  document.addEventListener(ABANDON, (event) => {
    const detail = event.detail;
    const abandon = detail && typeof detail.id === 'string' ? running.get(detail.id) : null;
    if (abandon) abandon.abort();
  });
})
