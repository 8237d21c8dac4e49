// The page around the game: the progress bar while the game's files load, a message line, and
// sharing through the browser. The game itself is quorvale.js (its Module reads what is set here).
'use strict';

(function () {
  const status = document.getElementById('status');
  const progress = document.getElementById('progress');
  const loading = document.getElementById('loading');
  const notice = document.getElementById('notice');

  // A line the game or the page wants the player to read (storage unavailable, an error); a tap
  // on it puts it away, since it lies over the bottom of the game.
  window.quorvaleSay = function (text) {
    notice.textContent = text;
    notice.hidden = false;
  };
  notice.addEventListener('click', function () {
    notice.hidden = true;
  });

  // The first frame is drawn: the loading cover goes.
  window.quorvaleStarted = function () {
    loading.classList.add('done');
    document.getElementById('canvas').focus();
    window.quorvaleFirstFrameMs = performance.now();
  };

  // The screen the game shows (WebPageHooks.cpp), for tests and the browser's console; null
  // until the game runs.
  window.quorvaleState = function () {
    if (window.quorvaleFirstFrameMs === undefined || typeof Module._qvGameState !== 'function') return null;
    return JSON.parse(Module.UTF8ToString(Module._qvGameState()));
  };

  // The Web Share API where the browser has it; otherwise the screenshot is downloaded.
  window.quorvaleShare = function (text, jpeg) {
    const file = jpeg ? new File([jpeg], 'quorvale.jpg', { type: 'image/jpeg' }) : null;
    const data = file ? { text: text, files: [file] } : { text: text };
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
      navigator.share(data).catch(function () {});
      return;
    }
    if (!file) {
      window.quorvaleSay(text);
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = file.name;
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  };

  window.Module = {
    canvas: document.getElementById('canvas'),
    // emscripten reports "Downloading data... (done/total)" while the assets arrive.
    setStatus: function (text) {
      const m = text.match(/\((\d+(\.\d+)?)\/(\d+)\)/);
      if (m) progress.style.width = (100 * Number(m[1]) / Number(m[3])).toFixed(1) + '%';
      else if (text === '') progress.style.width = '100%';
      status.textContent = text ? 'Loading…' : 'Starting…';
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onAbort: function (what) { window.quorvaleSay('The game stopped: ' + what); },
  };
  window.addEventListener('error', function () {
    status.textContent = 'The game could not load.';
  });
})();
