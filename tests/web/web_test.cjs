// The web page in headless Chromium: the menu draws as the desktop program draws it (also on a
// screen of two device pixels a CSS pixel), a Stick Bridge round played by clicks ends on its
// result card with its best score and star stored, and a reload finds them again; a damaged or
// cleared store starts a fresh game. play_cases.cjs plays every game, a Play-All run and the
// share button; browser_cases.cjs has storage the browser refuses, the copy made when the page is
// hidden and the browser's HTTP client.
//
//   node tests/web/web_test.cjs --page build/web --desktop build/release/quorvale \
//        --modules build/web-test/node_modules
//
// The page is served from --page on 127.0.0.1 (page_server.cjs); each case opens
// it in a fresh browser context (its own IndexedDB) except where a reload is the point. The
// desktop program draws the reference picture headless at the same size with the same seed.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function argument(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback !== undefined) return fallback;
  throw new Error('web_test: --' + name + ' is needed');
}

const pageDir = path.resolve(argument('page'));
const desktop = path.resolve(argument('desktop'));
const modules = path.resolve(argument('modules'));
const browserPath = argument('browser', '/usr/bin/chromium-headless-shell');
const { launchBrowser, serve } = require('./page_server.cjs');

const { kWidth, kHeight, kSeed, sleep, toPage, openGame, stored, tap } = require('./page_driver.cjs');

// A channel differing by more than this counts the pixel as different (scaling and blending of
// WebGL against SDL's software drawing differ by a few levels at edges).
const kChannelTolerance = 48;
// The share of pixels that may differ: the menu's hero sprites move, and text edges blend.
const kDifferentShareAllowed = 0.01;

// The desktop program's frame after `seconds` on the menu at width x height pixels, as a PNG.
function desktopMenu(seconds, width, height) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-'));
  fs.writeFileSync(path.join(dir, 'menu.txt'), `wait ${seconds}\nscreenshot menu.png\nexit\n`);
  execFileSync(desktop, ['--headless', '--quiet', '--window', `${width}x${height}`, '--seed', String(kSeed),
    '--data-dir', dir, '--script', path.join(dir, 'menu.txt')], { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const png = fs.readFileSync(path.join(dir, 'menu.png'));
  fs.rmSync(dir, { recursive: true, force: true });
  return png;
}

// The share of pixels of two PNGs of the same size that differ beyond the tolerance, counted in
// the browser (its image decoder, so nothing else is needed here).
async function differentShare(page, pngA, pngB) {
  return page.evaluate(async (a, b, tolerance) => {
    const pixels = async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height) return 1;
    let different = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(x.data[i + c] - y.data[i + c]) > tolerance) {
          ++different;
          break;
        }
      }
    }
    return different / (x.width * x.height);
  }, pngA.toString('base64'), pngB.toString('base64'), kChannelTolerance);
}

async function hold(page, x, y, ms) {
  const p = toPage(x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await sleep(ms);
  await page.mouse.up();
}

const cases = {
  // The same pictures at the same places as the desktop program's headless frame of the menu. On
  // a screen of two device pixels to a CSS pixel the canvas has twice the pixels each way, laid out
  // as the desktop's frame of that size, and a window wider than 9:16 keeps bars beside it; a tap
  // still lands where it is shown (the Stick Bridge card opens its game).
  async theMenuDrawsAsOnTheDesktop(browser, base) {
    const screens = [
      { name: 'one pixel a CSS pixel', viewport: { width: kWidth, height: kHeight, deviceScaleFactor: 1 } },
      { name: 'two pixels a CSS pixel', viewport: { width: kWidth + 200, height: kHeight, deviceScaleFactor: 2 } },
    ];
    for (const screen of screens) {
      const context = await browser.createBrowserContext();
      const log = [];
      const page = await openGame(context, base, log, { viewport: screen.viewport });
      const ratio = screen.viewport.deviceScaleFactor;
      const canvas = await page.$eval('#canvas', (c) => {
        const r = c.getBoundingClientRect();
        return { width: c.width, height: c.height, box: [r.x, r.y, r.width, r.height] };
      });
      assert.deepEqual([canvas.width, canvas.height], [kWidth * ratio, kHeight * ratio], screen.name + ': the canvas\'s pixels');
      const bar = (screen.viewport.width - kWidth) / 2;
      assert.deepEqual(canvas.box, [bar, 0, kWidth, kHeight], screen.name + ': the canvas on the page, bars beside it');
      await sleep(3000);
      const web = await (await page.$('#canvas')).screenshot({ type: 'png' });
      const share = await differentShare(page, web, desktopMenu(3, kWidth * ratio, kHeight * ratio));
      if (share > kDifferentShareAllowed && process.env.QV_WEB_TEST_KEEP) fs.writeFileSync(process.env.QV_WEB_TEST_KEEP, web);
      assert.ok(share <= kDifferentShareAllowed, `${screen.name}: ${(share * 100).toFixed(2)} % of the pixels differ from the desktop's frame`);
      console.log(`  the menu, ${screen.name}: ${(share * 100).toFixed(2)} % of the pixels differ beyond ${kChannelTolerance} levels`);
      await page.mouse.click(bar + toPage(208, 869).x, toPage(208, 869).y);
      await page.waitForFunction(() => { const s = window.quorvaleState(); return s.screen === 'game' && s.game === 1; },
        { timeout: 10000 });
      await context.close();
    }
  },

  // With seed 5 a stick held for 28 game steps lands in the middle of the next block (a star, as
  // the desktop program's test finds; the page holds the touch for exactly those steps, so the
  // browser's timers do not move the stick's end); a short stick then loses the round. The result card shows, the
  // best score and the star are stored, and come back after a reload.
  async aStickBridgeRoundIsKeptOverAReload(browser, base) {
    const context = await browser.createBrowserContext();
    const log = [];
    const page = await openGame(context, base, log);
    await sleep(1500);
    await tap(page, 208, 869);
    await sleep(1000);
    await page.evaluate(() => Module._qvHoldForSteps(640, 1400, 28));
    await sleep(2500);
    assert.ok(log.some((l) => l.includes('HEROクリア')), 'the hero reaches the next block:\n' + log.join('\n'));
    await hold(page, 640, 1400, 150);
    await sleep(5000);
    assert.ok(log.some((l) => l.startsWith('btnSize')), 'the result card is built:\n' + log.join('\n'));
    const before = await stored(page);
    const best = before.UDKEY_BEST_STICKBRIDGE && before.UDKEY_BEST_STICKBRIDGE.value;
    const stars = before.UDKEY_GAME_STARS && before.UDKEY_GAME_STARS.value;
    assert.ok(best >= 1, 'a best score of at least 1 is stored: ' + JSON.stringify(before));
    assert.ok(stars >= 1, 'the star is stored: ' + JSON.stringify(before));
    // Give the copy to IndexedDB its moment, as a player closing the tab would not.
    await page.waitForFunction('window.quorvaleStorage && !window.quorvaleStorage.copying && !window.quorvaleStorage.changed');
    log.length = 0;
    await page.reload();
    await page.waitForFunction('window.quorvaleFirstFrameMs !== undefined', { timeout: 30000 });
    await sleep(500);
    const after = await stored(page);
    assert.equal(after.UDKEY_BEST_STICKBRIDGE.value, best, 'the best score after the reload');
    assert.equal(after.UDKEY_GAME_STARS.value, stars, 'the stars after the reload');
    assert.ok(log.includes(`SCORE BEST01 = ${best}`), 'the menu reads the best score back:\n' + log.join('\n'));
    console.log(`  the round: best ${best}, stars ${stars}, both back after the reload`);
    await context.close();
  },

  // A settings file damaged in IndexedDB is kept aside with a log line and the game starts from
  // first-launch values, as on the desktop; storage cleared between two loads starts a fresh game.
  async aDamagedOrClearedStoreStartsAFreshGame(browser, base) {
    const context = await browser.createBrowserContext();
    const log = [];
    const page = await openGame(context, base, log);
    await sleep(500);
    assert.ok((await stored(page)).UDKEY_APP_LAUNCHED, 'the first launch is stored');
    await page.evaluate(() => {
      Module.FS.writeFile('/data/settings.json', '{"UDKEY_APP_LAUNCHED": {"type": ');
      window.quorvaleStorage.copy();
    });
    await page.waitForFunction('!window.quorvaleStorage.copying && !window.quorvaleStorage.changed');
    log.length = 0;
    await page.reload();
    await page.waitForFunction('window.quorvaleFirstFrameMs !== undefined', { timeout: 30000 });
    await sleep(500);
    assert.ok(log.some((l) => /cannot be parsed/.test(l)), 'the damage is logged:\n' + log.join('\n'));
    assert.ok(log.some((l) => /kept the unreadable store as/.test(l)), 'the file is moved aside:\n' + log.join('\n'));
    const names = await page.evaluate(() => Module.FS.readdir('/data'));
    assert.ok(names.some((n) => n !== 'settings.json' && n.startsWith('settings.json')), 'the damaged copy is kept: ' + names);
    assert.ok((await stored(page)).UDKEY_APP_LAUNCHED, 'the game started again and stored its launch');

    // Cleared: IndexedDB emptied while the page is away.
    await page.goto('about:blank');
    await page.goto(base + '/page.css');
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.deleteDatabase('/data');
      request.onsuccess = resolve;
      request.onerror = reject;
      request.onblocked = resolve;
    }));
    log.length = 0;
    const fresh = await openGame(context, base, log);
    await sleep(500);
    const names2 = await fresh.evaluate(() => Module.FS.readdir('/data'));
    assert.ok(!names2.some((n) => n.startsWith('settings.json.')), 'nothing of the last load is left: ' + names2);
    assert.ok(log.includes('SCORE BEST01 = 0'), 'a fresh game has no best:\n' + log.join('\n'));
    await context.close();
  },
};

Object.assign(cases, require('./play_cases.cjs'), require('./browser_cases.cjs'));

async function main() {
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchBrowser(modules, browserPath);
  let failed = 0;
  const only = process.env.QV_WEB_TEST_ONLY;
  for (const [name, run] of Object.entries(cases)) {
    if (only && name !== only) continue;
    const started = Date.now();
    try {
      await run(browser, base);
      console.log(`ok ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      ++failed;
      console.log(`FAILED ${name}: ${error.message}`);
    }
  }
  await browser.close();
  server.close();
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
