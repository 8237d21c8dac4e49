// The web tests of what the browser gives the game: storage it refuses (IndexedDB that cannot be
// opened, or that is full), the copy to IndexedDB made when the page is hidden or left, and the
// browser's HTTP client with the desktop client's limits, against the test's own local server.
'use strict';

const assert = require('node:assert/strict');
const http = require('node:http');
const d = require('./page_driver.cjs');

const kPace = 4;

// settings.json as IndexedDB holds it (IDBFS keeps a file's bytes under its path), or null.
function storedInIndexedDb(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/settings.json');
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        request.result.close();
        resolve(get.result ? JSON.parse(new TextDecoder().decode(get.result.contents)) : null);
      };
    };
  }));
}

// The test's own server: a document, bodies of a given size, a body that never ends, an address
// that never answers and a missing one. Every answer allows the page's origin to read it.
function startTestServer() {
  const endless = { written: 0, closed: false };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://x');
    const headers = { 'Access-Control-Allow-Origin': '*' };
    if (url.pathname === '/doc.json') {
      response.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      response.end('{"app2app": true}');
    } else if (url.pathname === '/sized') {
      const size = Number(url.searchParams.get('n'));
      response.writeHead(200, { ...headers, 'Content-Length': size });
      response.end(Buffer.alloc(size, 'x'));
    } else if (url.pathname === '/endless') {
      // No Content-Length: only the bytes as they come can stop it.
      response.writeHead(200, headers);
      const chunk = Buffer.alloc(16384, 'y');
      const timer = setInterval(() => {
        if (endless.written >= 64 << 20) {
          clearInterval(timer);
          response.end();
          return;
        }
        endless.written += chunk.length;
        response.write(chunk);
      }, 2);
      response.on('close', () => {
        endless.closed = true;
        clearInterval(timer);
      });
    } else if (url.pathname === '/silent') {
      // Never answers.
    } else {
      response.writeHead(404, headers);
      response.end('not here');
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, endless })));
}

// One GET through the game's client (_qvFetchFromPage); resolves to its answer and how long it took.
function fetchThroughGame(page, url, limit, seconds) {
  return page.evaluate((address, bodyLimit, timeout) => new Promise((resolve) => {
    window.fetchAnswers = window.fetchAnswers || {};
    window.quorvaleFetched = (id, answer) => window.fetchAnswers[id](answer);
    const id = (window.lastFetchId = (window.lastFetchId || 0) + 1);
    const started = performance.now();
    window.fetchAnswers[id] = (answer) => resolve({ ...answer, ms: performance.now() - started });
    Module.ccall('qvFetchFromPage', null, ['string', 'number', 'number', 'number'], [address, bodyLimit, timeout, id]);
  }), url, limit, seconds);
}

const cases = {
  // IndexedDB that cannot be opened (a private window) or that refuses every write (a full
  // quota): the page says results will not be kept (until a tap puts the message away), the game
  // plays on to a result card, and a reload finds nothing kept.
  async storageTheBrowserRefusesIsSaidAndTheGamePlaysOn(browser, base) {
    const refusals = [
      { name: 'IndexedDB cannot be opened', inject: 'open' },
      { name: 'IndexedDB is full', inject: 'quota' },
    ];
    for (const refusal of refusals) {
      const context = await browser.createBrowserContext();
      const log = [];
      const page = await d.openGame(context, base, log, {
        pace: kPace,
        beforeLoadArg: refusal.inject,
        beforeLoad: (inject) => {
          if (inject === 'open') {
            IDBFactory.prototype.open = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
          } else {
            IDBObjectStore.prototype.put = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
          }
        },
      });
      const notice = await page.waitForFunction(() => {
        const n = document.getElementById('notice');
        return !n.hidden && n.textContent;
      }, { timeout: 10000 });
      const text = await notice.jsonValue();
      assert.match(text, /results will not be kept/, refusal.name + ': the page says so');
      assert.ok(await page.$eval('#notice', (n) => n.getBoundingClientRect().height > 0), refusal.name + ': the message is shown');
      await d.waitForState(page, refusal.name + ': the menu', (s) => s.screen === 'menu' && !s.transition);
      await d.sleep(300);
      await d.tap(page, 208, 869);
      await d.waitForState(page, refusal.name + ': Stick Bridge', (s) => s.screen === 'game' && !s.transition);
      const lost = await d.playCarelessly(page, kPace, (s) => s.card);
      await d.canvasShot(page, 'storage-' + refusal.inject, true);
      assert.ok(lost.score >= 0 && (await d.stored(page)).UDKEY_APP_LAUNCHED, refusal.name + ': the game keeps its settings while the page is open');
      assert.equal(await page.evaluate(() => window.quorvaleStorage.usable), false, refusal.name + ': no copies are tried');
      await page.click('#notice');
      assert.ok(await page.$eval('#notice', (n) => n.hidden), refusal.name + ': a tap puts the message away');
      log.length = 0;
      await page.reload();
      await page.waitForFunction('window.quorvaleFirstFrameMs !== undefined', { timeout: 30000 });
      await d.sleep(500);
      assert.ok(log.includes('SCORE BEST01 = 0'), refusal.name + ': nothing was kept:\n' + log.join('\n'));
      console.log(`  ${refusal.name}: "${text}"`);
      await context.close();
    }
  },

  // A change still waiting on the work queue when the page is hidden or left (the frame that made
  // it has ended, its write not yet made) is in IndexedDB's copy: hiding the page sends the game to
  // the background, which makes the write, and then copies the data directory.
  async theCopyMadeWhenThePageIsHiddenHoldsTheLastChange(browser, base) {
    for (const event of ['visibilitychange', 'pagehide']) {
      const context = await browser.createBrowserContext();
      const log = [];
      // Each refresh of the page may be followed by a step of the test's own, right after the
      // game's frame has ended (its writes handed to the work queue, its copy started).
      const page = await d.openGame(context, base, log, {
        beforeLoad: () => {
          const request = window.requestAnimationFrame.bind(window);
          window.requestAnimationFrame = (callback) => request((time) => {
            callback(time);
            if (window.afterRefreshForTest) window.afterRefreshForTest();
          });
        },
      });
      await d.waitForState(page, 'the menu', (s) => s.screen === 'menu' && !s.transition);
      await d.sleep(500);
      await page.waitForFunction('!window.quorvaleStorage.copying && !window.quorvaleStorage.changed');
      // A tap on the Play-All card, its release given to the game between two refreshes: the
      // refresh after it starts the run and saves its order. Then the game's loop is paused, so no
      // later frame can make the write or copy it.
      const card = d.toPage(640, 1085);
      await page.evaluate((at) => new Promise((resolve) => {
        const canvas = document.getElementById('canvas');
        const mouse = (type) => canvas.dispatchEvent(new MouseEvent(type, { clientX: at.x, clientY: at.y, button: 0,
          buttons: type === 'mousedown' ? 1 : 0, bubbles: true, cancelable: true, view: window }));
        let refreshes = 0;
        window.afterRefreshForTest = () => {
          ++refreshes;
          if (refreshes === 2) mouse('mouseup');
          if (refreshes === 3) {
            window.afterRefreshForTest = null;
            Module.pauseMainLoop();
            window.heldSettings = Module.FS.readFile('/data/settings.json', { encoding: 'utf8' });
            resolve();
          }
        };
        // SDL takes a button's place from the mouse's last move.
        mouse('mousemove');
        mouse('mousedown');
      }), card);
      const held = JSON.parse(await page.evaluate(() => window.heldSettings));
      assert.equal(held.UDKEY_PLAYALL_ORDER, undefined, event + ': the run\'s order is still waiting to be written');
      const copies = await page.evaluate(() => window.quorvaleStorage.copies || 0);
      await page.evaluate((name) => {
        if (name === 'pagehide') {
          window.dispatchEvent(new Event('pagehide'));
        } else {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
          document.dispatchEvent(new Event('visibilitychange'));
        }
      }, event);
      await page.waitForFunction((n) => window.quorvaleStorage.copies > n && !window.quorvaleStorage.copying,
        { timeout: 10000 }, copies);
      const copied = await storedInIndexedDb(page);
      const inMemory = await d.stored(page);
      assert.match(String(copied.UDKEY_PLAYALL_ORDER?.value), /^[1-5]{5}$/, event + ': the run\'s order is in IndexedDB');
      assert.deepEqual(copied, inMemory, event + ': IndexedDB holds what the game holds');
      console.log(`  ${event}: the copy holds the order ${copied.UDKEY_PLAYALL_ORDER.value}`);
      await context.close();
    }
  },

  // The game's HTTP client in the browser: the allow-list of schemes, the body limit (the
  // request's own and the client's 8 MB, by the announced size and by the bytes as they come), the
  // total timeout, and a 404 that keeps its status.
  async theBrowsersHttpClientKeepsTheDesktopsLimits(browser, base) {
    const { server, endless } = await startTestServer();
    const here = `http://127.0.0.1:${server.address().port}`;
    const kRefusedScheme = 'only http and https addresses are fetched';
    const rows = [
      { url: here + '/doc.json', succeeded: true, status: 200, body: '{"app2app": true}' },
      { url: here + '/sized?n=1000', limit: 1000, succeeded: true, bytes: 1000 },
      { url: here + '/sized?n=1001', limit: 1000, error: 'body larger than 1000 bytes' },
      { url: here + '/sized?n=8388608', succeeded: true, bytes: 8388608 },
      { url: here + '/sized?n=8388609', error: 'body larger than 8388608 bytes' },
      { url: here + '/endless', limit: 100000, error: 'body larger than 100000 bytes' },
      { url: here + '/missing', status: 404, body: 'not here', error: 'HTTP status 404' },
      { url: here + '/silent', seconds: 1, status: 0 },
      { url: 'ftp://127.0.0.1/doc.json', error: kRefusedScheme },
      { url: 'file:///etc/passwd', error: kRefusedScheme },
      { url: 'javascript:alert(1)', error: kRefusedScheme },
      { url: 'data:text/plain,hello', error: kRefusedScheme },
      { url: here.replace('http', 'HTTP') + '/doc.json', succeeded: true, status: 200 },
    ];
    const context = await browser.createBrowserContext();
    const log = [];
    const page = await d.openGame(context, base, log);
    for (const row of rows) {
      const answer = await fetchThroughGame(page, row.url, row.limit || 0, row.seconds || 0);
      const what = `${row.url.slice(0, 60)}: ${JSON.stringify({ ...answer, body: answer.body.slice(0, 40) })}`;
      assert.equal(answer.succeeded, row.succeeded === true, what);
      if (row.status !== undefined) assert.equal(answer.status, row.status, what);
      if (row.body !== undefined) assert.equal(answer.body, row.body, what);
      if (row.bytes !== undefined) assert.equal(answer.bytes, row.bytes, what);
      if (row.error !== undefined) assert.equal(answer.error, row.error, what);
      if (!row.succeeded) assert.ok(log.some((l) => l.startsWith('HttpClient: GET') && l.includes('failed')), 'logged: ' + what);
      // The client's timeout (30 s unless asked) is what ends a silent server's request.
      if (row.seconds) assert.ok(answer.ms < 10000, 'the timeout ends it: ' + what);
    }
    assert.ok(endless.closed && endless.written < 16 << 20, `the endless body is cut off early (${endless.written} bytes sent)`);
    console.log(`  ${rows.length} addresses answered as on the desktop; the endless body stopped after ${endless.written} bytes`);
    await context.close();
    server.closeAllConnections();
    server.close();
  },
};

module.exports = cases;
