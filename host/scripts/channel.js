// The host's page object on the window's top page: core.invoke(name, args,
// options) sends one command to the host and answers its JSON value, or
// rejects with the host's message text. Byte arrays travel as the raw request
// body with options.headers; anything else travels as JSON.
(() => {
  'use strict';
  if (window.top !== window || location.protocol !== 'kernwell:' || location.host !== 'localhost') return;
  if (Object.prototype.hasOwnProperty.call(window, '__KERNWELL__')) return;

  const rawBody = (value) =>
    value instanceof ArrayBuffer ? new Uint8Array(value)
      : ArrayBuffer.isView(value) ? new Uint8Array(value.buffer, value.byteOffset, value.byteLength)
        : null;

  async function invoke(name, args, options) {
    if (typeof name !== 'string' || !/^[a-z_]{1,64}$/.test(name)) throw new Error('unknown command');
    const headers = {};
    const extra = options && options.headers;
    if (extra && typeof extra === 'object') for (const key of Object.keys(extra)) headers[key] = String(extra[key]);
    let body = rawBody(args);
    if (body) headers['content-type'] = 'application/octet-stream';
    else {
      body = JSON.stringify(args === undefined ? null : args);
      headers['content-type'] = 'application/json';
    }
    let response;
    try {
      response = await fetch('kernwell://localhost/__cmd/' + name, { method: 'POST', body, headers, cache: 'no-store' });
    } catch (err) {
      throw new Error('kernwell did not answer');
    }
    const text = await response.text();
    if (!response.ok) throw new Error(text || 'kernwell did not answer');
    return text === '' ? null : JSON.parse(text);
  }

  const core = Object.freeze({ invoke });
  Object.defineProperty(window, '__KERNWELL__', { value: Object.freeze({ core }), enumerable: false, configurable: false, writable: false });
})();
