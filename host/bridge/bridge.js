// The page bridge. The host runs this script at document start in every frame
// of its window, before any of the page's own scripts. Inside the application
// it gives the site's pages what a browser cannot: saving through the Save
// dialog, leaving links opened in the person's own browser, every page in its
// tab or place, the tab keys for the tab shell, a title bar overlay on a Mac,
// the mascot and the studio's rests, the studio's desktop layer, and accounts
// closed. Anywhere else (an ordinary browser, a foreign page in a frame) it
// changes nothing. Plain ES2020, one function, no imports: the host embeds it
// as text.
(function () {
  'use strict';

  // The application's own origin: the only pages the bridge ever serves.
  var OWN_ORIGIN = 'kernwell://localhost';
  // The host's page object (its command channel) on the top window.
  var PAGE_OBJECT = '__KERNWELL__';
  // The attribute the window shell reads as a window drag region.
  var DRAG_ATTRIBUTE = 'data-kernwell-drag';

  // The pages that belong in tabs, tested against the path without its
  // leading slashes.
  var TAB_PAGES = /^(studio\.html|app\/(index|doc|motion|shell)\.html|index\.html|fonts\.html|animation\.html)?$/;

  var PLACE_STYLE =
    'html[data-frame="place"] .hdr { display: none !important; } ' +
    'html[data-frame="place"] { scroll-padding-top: 0 !important; }';

  var OVERLAY_STYLE = [
    'html[data-titlebar="overlay"] .hdr-in { padding-left: max(var(--gutter), calc(88px - max(0px, (100vw - var(--max)) / 2))); }',
    'html[data-titlebar="overlay"] .hdr.away { transform: none; }',
    'html[data-titlebar="overlay"] header.stop { padding-left: 88px; }',
    'html[data-titlebar="overlay"] dialog:modal { top: 44px; max-height: calc(100dvh - 60px); }',
    'html[data-titlebar="overlay"] .ar-cab { height: calc(100dvh - 60px); }',
    'html[data-titlebar="overlay"] .avm { height: min(780px, calc(100dvh - 60px)); }',
  ].join('\n');

  // Once-per-device defaults: [marker key, key written, value].
  var MASCOT_REST = ['kernwell:desktop:pim-rests', 'kernwell:pim-off', '1'];
  var STEPS_REST = ['kernwell:desktop:steps-rest', 'kernwell:rail', 'hidden'];
  var LESSON_REST = ['kernwell:desktop:lesson-rests', 'kernwell:lesson-off', '1'];

  // The platform's own functions, taken before any page script can replace them.
  var defineProperty = Object.defineProperty;
  var toStringTag = Object.prototype.toString;
  var isView = ArrayBuffer.isView;
  var NativeURL = URL;
  var nativeFetch = typeof fetch === 'function' ? fetch : null;
  var nativeClick = typeof HTMLElement === 'function' ? HTMLElement.prototype.click : null;

  // WebCodecs warm-up: in this engine the first video encoder of a fresh web
  // process takes the process down unless the media stack has been asked about
  // a codec first. Asking starts the whole media stack, a good part of the
  // window's start, so a document asks only just before its first use of a
  // video encoder; the question changes nothing a page can see.
  (function warmBeforeEncoding() {
    var NativeEncoder = typeof VideoEncoder === 'function' ? VideoEncoder : null;
    if (!NativeEncoder || typeof Proxy !== 'function' || typeof Reflect !== 'object') return;
    var warm = false;
    function warmUp() {
      if (warm) return;
      warm = true;
      try {
        document.createElement('video').canPlayType('video/mp4; codecs="avc1.42001f"');
      } catch (e) { /* no media stack: nothing to warm */ }
    }
    var encoder = new Proxy(NativeEncoder, {
      construct: function (target, args, newTarget) {
        warmUp();
        return Reflect.construct(target, args, newTarget === encoder ? target : newTarget);
      },
      get: function (target, key) {
        if (key === 'isConfigSupported') warmUp();
        return Reflect.get(target, key, target);
      },
    });
    try {
      defineProperty(window, 'VideoEncoder', { value: encoder, configurable: true, enumerable: false, writable: true });
    } catch (e) { /* the engine's own stays: warm now */
      warmUp();
    }
  })();

  function parse(text, base) {
    try {
      return base === undefined ? new NativeURL(text) : new NativeURL(text, base);
    } catch (e) {
      return null;
    }
  }

  var own = parse(OWN_ORIGIN);
  if (!own) return;

  function isOwnUrl(u) {
    return !!u && u.protocol === own.protocol && u.host === own.host;
  }

  function isAboutDocument(u) {
    return !!u && u.protocol === 'about:' && (u.pathname === 'blank' || u.pathname === 'srcdoc');
  }

  // An address is ours when it is the own origin, a blob of the own origin,
  // or an about:blank or about:srcdoc document that inherited the own origin.
  function addressIsOurs(href, origin) {
    var u = parse(href);
    if (!u) return false;
    if (isOwnUrl(u)) return true;
    if (u.protocol === 'blob:') return isOwnUrl(parse(u.pathname));
    if (isAboutDocument(u)) return origin === OWN_ORIGIN;
    return false;
  }

  function run() {
    // 1. The command channel.
    var framed;
    try {
      framed = window.top !== window.self;
    } catch (e) {
      framed = true;
    }

    var topWin = null;
    if (!framed) {
      topWin = window;
    } else {
      try {
        var candidate = window.top;
        // Reading another origin's address throws: such a top is no top.
        if (candidate && addressIsOurs(String(candidate.location.href), candidate.origin)) topWin = candidate;
      } catch (e) {
        topWin = null;
      }
    }
    if (!topWin) return;

    var here;
    var ownOrigin;
    try {
      here = String(location.href);
      ownOrigin = self.origin;
    } catch (e) {
      return;
    }
    var hereUrl = parse(here);
    var pageIsOurs = addressIsOurs(here, ownOrigin) || (framed && isAboutDocument(hereUrl));
    if (!pageIsOurs) return;

    var channel = null;
    try {
      var pageObject = topWin[PAGE_OBJECT];
      if (pageObject && typeof pageObject === 'object' && 'core' in pageObject && pageObject.core) channel = pageObject;
    } catch (e) {
      channel = null;
    }
    if (!channel) return;

    if (framed) {
      var hasOwn = false;
      try {
        hasOwn = !!window[PAGE_OBJECT];
      } catch (e) {
        hasOwn = false;
      }
      if (!hasOwn) {
        try {
          defineProperty(window, PAGE_OBJECT, { value: channel, configurable: true, enumerable: false, writable: false });
        } catch (e) {
          try {
            window[PAGE_OBJECT] = channel;
          } catch (e2) { /* left undone */ }
        }
      }
    }

    function topTabs() {
      try {
        var tabs = topWin.PimTabs;
        return tabs && (typeof tabs === 'object' || typeof tabs === 'function') ? tabs : null;
      } catch (e) {
        return null;
      }
    }

    var frameEl = null;
    if (framed) {
      try {
        frameEl = window.frameElement || null;
      } catch (e) {
        frameEl = null;
      }
    }
    function frameAttr(name) {
      try {
        return frameEl ? frameEl.getAttribute(name) : null;
      } catch (e) {
        return null;
      }
    }
    var tabKey = frameAttr('data-tab');
    var placeKey = frameAttr('data-place');
    var frameKind = tabKey !== null ? 'tab' : placeKey !== null ? 'place' : null;

    // 2. (Run with steps 4 and 6 as soon as the root element exists.)
    var isMac = false;
    if (!framed) {
      try {
        isMac = String(navigator.platform || '').indexOf('Mac') !== -1 || String(navigator.userAgent || '').indexOf('Macintosh') !== -1;
      } catch (e) {
        isMac = false;
      }
    }

    withRoot(function (root) {
      // 2. Root marks.
      try {
        root.setAttribute('data-shell', 'desktop');
        if (frameKind) root.setAttribute('data-frame', frameKind);
      } catch (e) { /* left undone */ }
      // 4. A place's header steps aside.
      if (frameKind === 'place') addStyle(root, PLACE_STYLE);
      // 6. The window's top page on a Mac.
      if (isMac) {
        try {
          root.setAttribute('data-titlebar', 'overlay');
        } catch (e) { /* left undone */ }
        addStyle(root, OVERLAY_STYLE);
      }
    });

    // 3. Every page in its place.
    if (framed && topTabs() && hereUrl && hereUrl.protocol !== 'about:') {
      var path = hereUrl.pathname.replace(/^\/+/, '');
      var belongs = true;
      if (!frameEl) belongs = true;
      else if (frameKind === 'place') belongs = !TAB_PAGES.test(path);
      else if (tabKey === 'home') belongs = path === 'app/index.html';
      else if (tabKey === 'studio') belongs = path === 'studio.html' || here === 'about:blank';
      else if (tabKey !== null && tabKey.indexOf('d:') === 0) belongs = path === 'app/doc.html';
      else if (tabKey !== null && tabKey.indexOf('m:') === 0) belongs = path === 'app/motion.html';
      if (!belongs) {
        try {
          window.stop();
        } catch (e) { /* already stopped */ }
        try {
          var tabs = topTabs();
          if (tabs && typeof tabs.route === 'function') tabs.route(here, window);
        } catch (e) { /* the shell's failure is its own */ }
        stepBack();
        return;
      }
    }

    // 5. Tab keys belong to the tab shell, whichever page has the focus. The
    // window's capture phase comes before every other handler of the page.
    if (framed) {
      window.addEventListener('keydown', function (event) {
        var tabs = topTabs();
        if (!tabs || typeof tabs.key !== 'function') return;
        var took = false;
        try {
          took = tabs.key(event) === true;
        } catch (e) {
          took = false;
        }
        if (took) {
          event.preventDefault();
          event.stopImmediatePropagation();
        }
      }, true);
    }

    // 6. Drag regions, once the page's header is there.
    if (isMac) {
      document.addEventListener('DOMContentLoaded', function () {
        try {
          var bars = document.querySelectorAll('.hdr, .hdr-in, header.stop');
          for (var i = 0; i < bars.length; i++) bars[i].setAttribute(DRAG_ATTRIBUTE, '');
        } catch (e) { /* left undone */ }
      });
    }

    // 7. Saving.
    function declined() {
      var err = new Error('declined');
      err.code = 'declined';
      return err;
    }

    function asError(reason) {
      if (reason && typeof reason === 'object' && 'message' in reason) {
        var err = new Error(String(reason.message));
        if (reason.code !== undefined) err.code = reason.code;
        return err;
      }
      return new Error(String(reason));
    }

    function toBytes(data) {
      var tag = toStringTag.call(data);
      if ((tag === '[object Blob]' || tag === '[object File]') && typeof data.arrayBuffer === 'function') {
        return data.arrayBuffer().then(function (buffer) {
          return new Uint8Array(buffer);
        });
      }
      if (tag === '[object ArrayBuffer]' || tag === '[object SharedArrayBuffer]') return new Uint8Array(data);
      if (isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
      return new TextEncoder().encode(data === null || data === undefined ? '' : String(data));
    }

    // A name with a lone surrogate cannot be percent-encoded: each one becomes
    // the replacement character.
    function wellFormed(text) {
      var out = '';
      for (var i = 0; i < text.length; i++) {
        var c = text.charCodeAt(i);
        if (c >= 0xd800 && c <= 0xdbff) {
          var next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
          if (next >= 0xdc00 && next <= 0xdfff) {
            out += text.charAt(i) + text.charAt(i + 1);
            i++;
          } else {
            out += '\ufffd';
          }
        } else if (c >= 0xdc00 && c <= 0xdfff) {
          out += '\ufffd';
        } else {
          out += text.charAt(i);
        }
      }
      return out;
    }

    function save(filename, data) {
      return new Promise(function (resolve) {
        resolve(toBytes(data));
      }).then(function (bytes) {
        var body = bytes;
        if (framed) {
          // The top page hands the host an object of its own.
          try {
            var copy = new topWin.Uint8Array(bytes.length);
            copy.set(bytes);
            body = copy;
          } catch (e) {
            body = bytes;
          }
        }
        var name = filename === null || filename === undefined || filename === '' ? 'kernwell' : String(filename);
        return channel.core.invoke('save_file', body, { headers: { 'x-filename': encodeURIComponent(wellFormed(name)) } });
      }).then(function (answer) {
        if (typeof answer === 'string' && answer !== '') return answer;
        throw declined();
      }, function (reason) {
        throw asError(reason);
      });
    }

    function fileNameOf(url, downloadName) {
      if (downloadName) return downloadName;
      var segment = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
      try {
        segment = decodeURIComponent(segment);
      } catch (e) { /* keep it as it stands */ }
      return segment || 'kernwell';
    }

    // Fetching starts at once, so an address the page releases right after
    // the click is still read.
    function saveLinkFile(url, downloadName) {
      var name = fileNameOf(url, downloadName);
      var response;
      try {
        response = nativeFetch ? nativeFetch.call(window, url.href) : Promise.reject(new Error('no fetch'));
      } catch (e) {
        response = Promise.reject(e);
      }
      response.then(function (r) {
        if (!r.ok) throw new Error("that file isn't there");
        return r.arrayBuffer();
      }).then(function (buffer) {
        return save(name, buffer);
      }).catch(function (err) {
        if (err && err.code === 'declined') return;
        try {
          console.warn("kernwell: that file couldn't be saved.", err);
        } catch (e) { /* no console */ }
      });
    }

    // 8. The host capability object.
    var hasOstra = true;
    try {
      hasOstra = window.ostra !== undefined && window.ostra !== null;
    } catch (e) {
      hasOstra = true;
    }
    if (!hasOstra) {
      var downloads = Object.freeze({
        save: function (request) {
          return new Promise(function (resolve) {
            resolve(save(request === null || request === undefined ? undefined : request.filename,
              request === null || request === undefined ? undefined : request.data));
          });
        },
      });
      var ostra = Object.freeze({
        use: function (what) {
          if (what === 'downloads') return Promise.resolve(downloads);
          return Promise.reject(new Error('not available'));
        },
      });
      try {
        defineProperty(window, 'ostra', { value: ostra, configurable: true, enumerable: false, writable: true });
      } catch (e) { /* left undone */ }
    }

    // 9. Links.
    function linkOf(target) {
      try {
        var el = target;
        if (el && el.nodeType !== 1) el = el.parentElement;
        return el && typeof el.closest === 'function' ? el.closest('a[href], area[href]') : null;
      } catch (e) {
        return null;
      }
    }

    function resolveLink(link) {
      var attr;
      try {
        attr = link.getAttribute('href');
      } catch (e) {
        return null;
      }
      if (attr === null) return null;
      return parse(attr, document.baseURI);
    }

    function leaves(u) {
      return !isOwnUrl(u) && (u.protocol === 'http:' || u.protocol === 'https:' || u.protocol === 'mailto:');
    }

    document.addEventListener('click', function (event) {
      var link = linkOf(event.target);
      if (!link) return;
      var url = resolveLink(link);
      if (link.hasAttribute('download')) {
        event.preventDefault();
        if (url) saveLinkFile(url, link.getAttribute('download'));
        return;
      }
      if (!url) return;
      if (leaves(url)) {
        event.preventDefault();
        try {
          var opening = channel.core.invoke('open_external', { url: url.href });
          if (opening && typeof opening.then === 'function') opening.then(null, function () { /* refused: nothing happens */ });
        } catch (e) { /* refused: nothing happens */ }
        return;
      }
      // In the tab shell the second listener decides, after the page's own handlers.
      if (topTabs()) return;
      if (isOwnUrl(url) && (url.pathname === '/' || url.pathname === '/index.html')) {
        event.preventDefault();
        try {
          location.assign(OWN_ORIGIN + '/app/index.html');
        } catch (e) { /* stays */ }
      }
    }, true);

    window.addEventListener('click', function (event) {
      var tabs = topTabs();
      if (!tabs || typeof tabs.route !== 'function') return;
      if (event.defaultPrevented || event.button !== 0) return;
      var link = linkOf(event.target);
      if (!link || link.hasAttribute('download')) return;
      var attr = link.getAttribute('href');
      if (attr === null || attr.trim().charAt(0) === '#') return;
      var url = resolveLink(link);
      if (!url || !isOwnUrl(url)) return;
      if (url.protocol === 'javascript:' || url.protocol === 'data:' || url.protocol === 'blob:') return;
      var took = false;
      try {
        took = tabs.route(url.href, window) === true;
      } catch (e) {
        took = false;
      }
      if (took) event.preventDefault();
    }, false);

    // Links that were never put on the page: their click reaches no listener.
    if (nativeClick && typeof HTMLAnchorElement === 'function') {
      try {
        defineProperty(HTMLAnchorElement.prototype, 'click', {
          configurable: true,
          enumerable: true,
          writable: true,
          value: function click() {
            var detachedDownload = false;
            var url = null;
            try {
              detachedDownload = this.isConnected === false && this.hasAttribute('download') && this.hasAttribute('href');
              if (detachedDownload) url = resolveLink(this);
            } catch (e) {
              detachedDownload = false;
            }
            if (detachedDownload && url) {
              saveLinkFile(url, this.getAttribute('download'));
              return undefined;
            }
            return nativeClick.call(this);
          },
        });
      } catch (e) { /* links click as before */ }
    }

    // 10. The mascot rests.
    function readKey(key) {
      try {
        return window.localStorage.getItem(key);
      } catch (e) {
        return null;
      }
    }
    function writeKey(key, value) {
      try {
        window.localStorage.setItem(key, value);
        return true;
      } catch (e) {
        return false;
      }
    }
    function onceDefault(row) {
      if (readKey(row[0]) !== null) return;
      if (writeKey(row[1], row[2])) writeKey(row[0], '1');
    }
    function resting() {
      return readKey('kernwell:pim-off') === '1';
    }

    onceDefault(MASCOT_REST);
    var tip;
    function restful(fn) {
      return function () {
        if (resting()) return undefined;
        return fn.apply(this, arguments);
      };
    }
    try {
      defineProperty(window, 'PimTip', {
        configurable: true,
        enumerable: true,
        get: function () {
          return tip;
        },
        set: function (value) {
          tip = value;
          try {
            if (value && (typeof value === 'object' || typeof value === 'function') &&
                typeof value.show === 'function' && typeof value.tour === 'function') {
              value.show = restful(value.show);
              value.tour = restful(value.tour);
            }
          } catch (e) { /* a sealed object keeps its own */ }
        },
      });
    } catch (e) { /* left undone */ }

    // 11. The studio's steps and its stroke-order lesson rest.
    onceDefault(STEPS_REST);
    onceDefault(LESSON_REST);

    // 12. The studio layer.
    if (hereUrl && /\/studio\.html$/.test(hereUrl.pathname)) {
      document.addEventListener('DOMContentLoaded', function () {
        try {
          var parent = document.head || document.documentElement;
          var sheet = document.createElement('link');
          sheet.rel = 'stylesheet';
          sheet.href = OWN_ORIGIN + '/app/studio.css';
          parent.appendChild(sheet);
          var script = document.createElement('script');
          script.src = OWN_ORIGIN + '/app/studio.js';
          parent.appendChild(script);
        } catch (e) { /* the studio runs without its layer */ }
      });
    }

    // 13. Accounts stay closed. The property cannot be redefined, so a
    // configuration script's assignment is ignored and its top-level const or
    // let declaration of the same name is refused before it runs.
    try {
      defineProperty(window, 'KERNWELL_SUPABASE', {
        configurable: false,
        enumerable: false,
        get: function () {
          return { url: '', anonKey: '' };
        },
        set: function () { /* ignored */ },
      });
    } catch (e) { /* left undone */ }
  }

  // The root element may not exist yet at document start; marks and styles go
  // on it the moment it does, before the first of the page's scripts.
  function withRoot(fn) {
    var root = document.documentElement;
    if (root) {
      fn(root);
      return;
    }
    try {
      var watcher = new MutationObserver(function () {
        var r = document.documentElement;
        if (r) {
          watcher.disconnect();
          fn(r);
        }
      });
      watcher.observe(document, { childList: true });
    } catch (e) { /* left undone */ }
  }

  function addStyle(root, text) {
    try {
      var style = document.createElement('style');
      style.textContent = text;
      root.appendChild(style);
    } catch (e) { /* left undone */ }
  }

  // Leave a page that does not belong here: back to what this frame showed
  // before, or a blank page when it showed nothing. The frame's own history
  // is asked where the engine keeps one, since the window's joint history
  // also counts other frames' steps.
  function stepBack() {
    try {
      var nav = window.navigation;
      if (nav && typeof nav.canGoBack === 'boolean') {
        if (nav.canGoBack) {
          var going = nav.back();
          if (going) {
            if (going.committed) going.committed.then(null, function () {});
            if (going.finished) going.finished.then(null, function () {});
          }
        } else {
          location.replace('about:blank');
        }
        return;
      }
    } catch (e) { /* fall through */ }
    try {
      if (history.length > 1) {
        history.back();
        return;
      }
    } catch (e) { /* fall through */ }
    try {
      location.replace('about:blank');
    } catch (e) { /* stays stopped */ }
  }

  try {
    run();
  } catch (e) { /* the page runs on */ }
})();
