// The browser side of the web host, linked into quorvale.js with --js-library: the data
// directory's storage in IndexedDB, the canvas's size, and the page's hooks (page.js) for the
// first frame and for sharing. The C++ side declares these functions in WebBrowser.h.
mergeInto(LibraryManager.library, {
  // Mounts IndexedDB at `dir` (IDBFS), loads what it kept, and watches the file system's writes
  // under it, so that a frame that wrote can end by copying the directory back.
  qvOpenStorage__deps: ['$FS', '$IDBFS'],
  qvOpenStorage: function (dir) {
    var path = UTF8ToString(dir);
    var storage = { path: path, state: 0, usable: true, changed: false, copying: false, again: false };
    window.quorvaleStorage = storage;
    var say = function (text) {
      console.error('quorvale: ' + text);
      if (typeof window.quorvaleSay === 'function') window.quorvaleSay(text);
    };
    var under = function (p) {
      return typeof p === 'string' && (p === path || p.indexOf(path + '/') === 0);
    };
    ['write', 'rename', 'unlink', 'truncate', 'ftruncate', 'mkdir', 'rmdir'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function () {
        var first = arguments[0];
        var p = first && typeof first === 'object' ? first.path : first;
        if (under(p) || (name === 'rename' && under(arguments[1]))) storage.changed = true;
        return original.apply(this, arguments);
      };
    });
    storage.copy = function () {
      if (!storage.usable) return;
      if (storage.copying) {
        storage.again = true;
        return;
      }
      storage.changed = false;
      storage.copying = true;
      FS.syncfs(false, function (error) {
        storage.copying = false;
        if (error) {
          storage.usable = false;
          say('Your browser did not let this page save (' + error + '). The game goes on, but results will not be kept.');
          return;
        }
        storage.copies = (storage.copies || 0) + 1;
        if (storage.again || storage.changed) {
          storage.again = false;
          storage.copy();
        }
      });
    };
    var copyNow = function () {
      if (storage.state === 1) storage.copy();
    };
    // A hidden page gets no more frames, so the game goes to the background right here (its
    // waiting writes are made then), and the copy follows.
    var hide = function () {
      if (typeof _qvPageHidden === 'function') _qvPageHidden();
      copyNow();
    };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') hide();
      else if (typeof _qvPageShown === 'function') _qvPageShown();
    });
    window.addEventListener('pagehide', hide);
    try {
      FS.mkdir(path);
      FS.mount(IDBFS, {}, path);
    } catch (error) {
      storage.usable = false;
      storage.state = 2;
      say('This page cannot use the browser storage. The game goes on, but results will not be kept.');
      return;
    }
    FS.syncfs(true, function (error) {
      if (error) {
        storage.usable = false;
        say('This page cannot use the browser storage (' + error + '). The game goes on, but results will not be kept.');
      }
      storage.changed = false;
      storage.state = storage.usable ? 1 : 2;
    });
  },

  // 0 while the stored files load, 1 once they are in, 2 when there is no storage to use.
  qvStorageState: function () {
    return window.quorvaleStorage ? window.quorvaleStorage.state : 2;
  },

  qvCopyStorageIfChanged: function () {
    var storage = window.quorvaleStorage;
    if (storage && storage.state === 1 && storage.changed) storage.copy();
  },

  // The canvas's size on the page in CSS pixels (page.css keeps it 9:16 within the window).
  qvCanvasSize: function (width, height) {
    var canvas = document.getElementById('canvas');
    var box = canvas ? canvas.getBoundingClientRect() : { width: 540, height: 960 };
    HEAP32[width >> 2] = Math.round(box.width);
    HEAP32[height >> 2] = Math.round(box.height);
  },

  // The seed asked for in the page's address (?seed=N, 0 to 4294967295), so that a test plays the
  // same game every time; -1 without one.
  qvSeedFromPage: function () {
    var text = new URLSearchParams(window.location.search).get('seed');
    if (text === null || !/^[0-9]{1,10}$/.test(text)) return -1;
    var seed = Number(text);
    return seed <= 4294967295 ? seed : -1;
  },

  // The game steps each refresh runs, asked for in the page's address (?pace=N, 1 to 8), so that a
  // test plays a long run in less time; 0 without one (the steps follow the clock).
  qvPaceFromPage: function () {
    var text = new URLSearchParams(window.location.search).get('pace');
    return text !== null && /^[1-8]$/.test(text) ? Number(text) : 0;
  },

  // Another frame is on the canvas: the page counts them (a benchmark reads the count) and hears
  // of the first.
  qvFrameDrawn: function (count) {
    window.quorvaleFramesDrawn = count;
    if (count === 1 && typeof window.quorvaleStarted === 'function') window.quorvaleStarted();
  },

  // Hands text and a JPEG's bytes to the page's share function.
  qvShareOnPage: function (text, bytes, length) {
    var picture = length > 0 ? HEAPU8.slice(bytes, bytes + length) : null;
    if (typeof window.quorvaleShare === 'function') window.quorvaleShare(UTF8ToString(text), picture);
  },

  // Hands the answer of a fetch the page asked for (_qvFetchFromPage) to the page.
  qvFetchAnswered: function (id, answer) {
    if (typeof window.quorvaleFetched === 'function') window.quorvaleFetched(id, JSON.parse(UTF8ToString(answer)));
  },
});
