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
// engine cannot read. Bytes are handed over a piece at a time, as the other
// half sends them, so a large file is never copied whole: they must stay as
// they are until the command answers.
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
  const typedArray = Object.getPrototypeOf(Uint8Array.prototype);
  const bufferOf = Object.getOwnPropertyDescriptor(typedArray, 'buffer').get;
  const offsetOf = Object.getOwnPropertyDescriptor(typedArray, 'byteOffset').get;
  const lengthOf = Object.getOwnPropertyDescriptor(typedArray, 'byteLength').get;
  const sliceBuffer = ArrayBuffer.prototype.slice;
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
  const PIECE = 'kernwell:piece';
  const PIECE_BYTES = 'kernwell:piece-bytes';

  const pending = new NativeMap();
  // The bytes of each command under way, as buffer, start and length.
  const bodies = new NativeMap();
  let counter = 0;
  const prefix = String(Math.random()).slice(2) + ':';

  listen.call(doc, ANSWER, (event) => {
    const detail = event.detail;
    if (!detail || typeof detail.id !== 'string') return;
    const waiting = pending.get(detail.id);
    if (!waiting) return;
    pending.delete(detail.id);
    bodies.delete(detail.id);
    waiting(detail);
  });

  // The other half asks for each piece of a command's bytes in turn; the
  // piece it gets is a copy of its own.
  listen.call(doc, PIECE, (event) => {
    const detail = event.detail;
    const body = detail && typeof detail.id === 'string' ? bodies.get(detail.id) : undefined;
    if (!body) return;
    const { offset, size } = detail;
    if (typeof offset !== 'number' || typeof size !== 'number' || offset < 0 || size < 0 || offset + size > body.length) return;
    let bytes;
    try {
      bytes = sliceBuffer.call(body.buffer, body.start + offset, body.start + offset + size);
    } catch (err) {
      return;  // a buffer taken away meanwhile: no piece
    }
    dispatch.call(doc, new NativeCustomEvent(PIECE_BYTES, { detail: { id: detail.id, offset, bytes } }));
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
      const bytes = rawBody(args);
      const body = !bytes && args !== undefined && args !== null ? stringify(args) : null;
      const id = prefix + ++counter;
      const onAbort = () => {
        if (!pending.has(id)) return;
        pending.delete(id);
        bodies.delete(id);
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
      let detail;
      if (bytes) {
        const length = lengthOf.call(bytes);
        bodies.set(id, { buffer: bufferOf.call(bytes), start: offsetOf.call(bytes), length });
        detail = { id, name, body: null, json: false, pieces: true, length, headers };
      } else {
        detail = { id, name, body, json: body !== null, headers };
      }
      const event = new NativeCustomEvent(ASK, { cancelable: true, detail });
      if (dispatch.call(doc, event)) {
        pending.delete(id);
        bodies.delete(id);
        reject(new NativeError('kernwell did not answer'));
      }
    });
  }

  const core = Object.freeze({ invoke });
  Object.defineProperty(window, '__KERNWELL__', { value: Object.freeze({ core }), enumerable: false, configurable: false, writable: false });
})();
