// The host's page object on the window's top page: core.invoke(name, args,
// options) sends one command to the host and answers its JSON value, or
// rejects with the host's message text. Byte arrays travel as the raw request
// body with options.headers; null and undefined travel as no body at all;
// anything else travels as JSON. options.signal abandons the command: the host
// then finishes nothing for it (a save writes no file).
//
// The request itself is made by the channel's other half, a script in a world
// of its own on this page (channel_world.js), which builds the body from what
// it is handed here: a page script can never make the host read a body the
// engine cannot read.
(() => {
  'use strict';
  if (window.top !== window || location.protocol !== 'kernwell:' || location.host !== 'localhost') return;
  if (Object.prototype.hasOwnProperty.call(window, '__KERNWELL__')) return;

  // The platform's own functions, taken before any page script can replace them.
  const NativeCustomEvent = CustomEvent;
  const NativeUint8Array = Uint8Array;
  const NativeError = Error;
  const NativeDOMException = DOMException;
  const NativeMap = Map;
  const isView = ArrayBuffer.isView;
  const stringify = JSON.stringify;
  const parseJson = JSON.parse;
  const keys = Object.keys;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const bytesTag = Object.prototype.toString;
  const doc = document;

  const ASK = 'kernwell:command';
  const ABANDON = 'kernwell:abandon';
  const ANSWER = 'kernwell:answer';

  const pending = new NativeMap();
  let counter = 0;
  const prefix = String(Math.random()).slice(2) + ':';

  listen.call(doc, ANSWER, (event) => {
    const detail = event.detail;
    if (!detail || typeof detail.id !== 'string') return;
    const waiting = pending.get(detail.id);
    if (!waiting) return;
    pending.delete(detail.id);
    waiting(detail);
  });

  function rawBody(value) {
    if (value === null || value === undefined || typeof value !== 'object') return null;
    const tag = bytesTag.call(value);
    if (tag === '[object ArrayBuffer]') return new NativeUint8Array(value);
    if (isView(value)) return new NativeUint8Array(value.buffer, value.byteOffset, value.byteLength);
    return null;
  }

  function abortError() {
    return new NativeDOMException('The command was abandoned.', 'AbortError');
  }

  function invoke(name, args, options) {
    return new Promise((resolve, reject) => {
      if (typeof name !== 'string' || !/^[a-z_]{1,64}$/.test(name)) throw new NativeError('unknown command');
      const headers = {};
      const extra = options && options.headers;
      if (extra && typeof extra === 'object') for (const key of keys(extra)) headers[key] = String(extra[key]);
      const signal = options && options.signal;
      if (signal && signal.aborted) throw abortError();
      let body = rawBody(args);
      let json = false;
      if (!body && args !== undefined && args !== null) {
        body = stringify(args);
        json = true;
      }
      const id = prefix + ++counter;
      const onAbort = () => {
        if (!pending.has(id)) return;
        pending.delete(id);
        dispatch.call(doc, new NativeCustomEvent(ABANDON, { detail: { id } }));
        reject(abortError());
      };
      pending.set(id, (answer) => {
        if (signal) unlisten.call(signal, 'abort', onAbort);
        if (!answer.ok) return reject(new NativeError(answer.text || 'kernwell did not answer'));
        try {
          resolve(answer.text === '' ? null : parseJson(answer.text));
        } catch (err) {
          reject(new NativeError('kernwell did not answer'));
        }
      });
      if (signal) listen.call(signal, 'abort', onAbort);
      // The other half takes the command by cancelling the event.
      const event = new NativeCustomEvent(ASK, { cancelable: true, detail: { id, name, body, json, headers } });
      if (dispatch.call(doc, event)) {
        pending.delete(id);
        reject(new NativeError('kernwell did not answer'));
      }
    });
  }

  const core = Object.freeze({ invoke });
  Object.defineProperty(window, '__KERNWELL__', { value: Object.freeze({ core }), enumerable: false, configurable: false, writable: false });
})();
