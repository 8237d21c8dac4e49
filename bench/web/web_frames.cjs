// How the page runs in headless Chromium: the time to its first frame, against the desktop
// program's first frame headless on the same machine, and the frames per second over 10 s of
// Stick Bridge play, on a screen of one and of two device pixels a CSS pixel. Prints figures; it
// checks nothing.
//
//   node bench/web/web_frames.cjs --page build/web --desktop build/release/quorvale \
//        --modules build/web-test/node_modules
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchBrowser, serve } = require('../../tests/web/page_server.cjs');

function argument(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback !== undefined) return fallback;
  throw new Error('web_frames: --' + name + ' is needed');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kPlaySeconds = 10;
const kRuns = 3;

// The desktop program from its start to its first drawn frame saved, headless, in ms (the best of
// a few runs): the script takes a screenshot at once.
function desktopFirstFrameMs(desktop) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-bench-'));
  fs.writeFileSync(path.join(dir, 'first.txt'), 'screenshot first.png\nexit\n');
  let best = Infinity;
  for (let i = 0; i < kRuns; ++i) {
    const started = process.hrtime.bigint();
    execFileSync(desktop, ['--headless', '--quiet', '--window', '540x960', '--data-dir', dir, '--script',
      path.join(dir, 'first.txt')], { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    best = Math.min(best, Number(process.hrtime.bigint() - started) / 1e6);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return best;
}

async function main() {
  const pageDir = path.resolve(argument('page'));
  const modules = path.resolve(argument('modules'));
  const desktop = path.resolve(argument('desktop'));
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchBrowser(modules, argument('browser', '/usr/bin/chromium-headless-shell'));

  const firstFrames = [];
  // Frames per second while playing, on a screen of one and of two device pixels a CSS pixel
  // (the canvas then has four times the pixels).
  const fps = {};
  for (let run = 0; run < kRuns; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960 });
    await page.goto(base + '/index.html?seed=5');
    await page.waitForFunction('window.quorvaleFirstFrameMs !== undefined', { timeout: 30000 });
    // performance.now() counts from the navigation's start.
    firstFrames.push(await page.evaluate('window.quorvaleFirstFrameMs'));
    await context.close();
  }
  for (const ratio of [1, 2]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: ratio });
    await page.goto(base + '/index.html?seed=5');
    await page.waitForFunction('window.quorvaleFirstFrameMs !== undefined', { timeout: 30000 });
    await sleep(1500);
    await page.mouse.click(88, 593); // Stick Bridge's card
    await sleep(1000);
    const before = await page.evaluate('window.quorvaleFramesDrawn');
    const started = Date.now();
    // Sticks of several lengths, as a player would hold them, while the frames are counted.
    while (Date.now() - started < kPlaySeconds * 1000) {
      await page.mouse.move(270, 370);
      await page.mouse.down();
      await sleep(300 + Math.floor(Math.random() * 400));
      await page.mouse.up();
      await sleep(1500);
    }
    const after = await page.evaluate('window.quorvaleFramesDrawn');
    fps[ratio] = (after - before) / ((Date.now() - started) / 1000);
    await context.close();
  }
  await browser.close();
  server.close();
  firstFrames.sort((a, b) => a - b);
  console.log(`first frame in headless Chromium: ${firstFrames[0].toFixed(0)} ms (best of ${kRuns}, from navigation)`);
  console.log(`first frame of the desktop program, headless: ${desktopFirstFrameMs(desktop).toFixed(0)} ms (best of ${kRuns}, from exec)`);
  for (const ratio of Object.keys(fps)) {
    console.log(`frames per second over ${kPlaySeconds} s of Stick Bridge, ${ratio} device pixel(s) a CSS pixel: ${fps[ratio].toFixed(1)}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
