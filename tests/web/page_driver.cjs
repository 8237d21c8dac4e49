// How the web tests drive the page: open it in a browser context, read the game's state
// (quorvaleState(), page.js), tap in the game's design units, play carelessly until a run is lost,
// and read the canvas.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// The window the game is laid out in, in CSS pixels (the page's canvas fills it at 9:16).
const kWidth = 540;
const kHeight = 960;
const kSeed = 5;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Design units of a 1280-wide screen with y up, as the desktop scripts take them, to CSS pixels
// of a page whose canvas fills a kWidth x kHeight viewport.
function toPage(x, y) {
  const scale = kWidth / 1280;
  return { x: x * scale, y: kHeight - y * scale };
}

// Opens the page in `context`, collecting its log; resolves once the first frame is drawn.
// options: pace (game steps a refresh), viewport (puppeteer's), beforeLoad (a function run in
// the page before its scripts, with options.beforeLoadArg).
async function openGame(context, base, log, options = {}) {
  const page = await context.newPage();
  await page.setViewport(options.viewport || { width: kWidth, height: kHeight });
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad, options.beforeLoadArg);
  const pace = options.pace ? '&pace=' + options.pace : '';
  await page.goto(base + '/index.html?seed=' + kSeed + pace);
  await page.waitForFunction('window.quorvaleFirstFrameMs !== undefined', { timeout: 30000 });
  return page;
}

const gameState = (page) => page.evaluate(() => window.quorvaleState());

// Waits until `test(state)` holds; fails with the last state after `ms`.
async function waitForState(page, what, test, ms = 20000) {
  const until = Date.now() + ms;
  let state = null;
  while (Date.now() < until) {
    state = await gameState(page);
    if (state && test(state)) return state;
    await sleep(50);
  }
  throw new Error(`${what}: not within ${ms / 1000} s; the game shows ${JSON.stringify(state)}`);
}

async function tap(page, x, y) {
  const p = toPage(x, y);
  await page.mouse.click(p.x, p.y);
}

// A point in window pixels (y up), as the game's state gives it, to CSS pixels of the page.
async function windowToPage(page, point) {
  const [state, box] = await Promise.all([gameState(page), page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  })]);
  const scale = box.width / state.window[0];
  return { x: box.x + point[0] * scale, y: box.y + box.height - point[1] * scale };
}

// Taps at `at` (design units) now and then, at uneven gaps of game frames (an even beat can fall in
// step with a game and never lose), until `done(state)` holds.
async function playCarelessly(page, pace, done, ms = 60000) {
  const kGaps = [47, 31, 59, 37];
  const until = Date.now() + ms;
  let state = null;
  for (let taps = 0; Date.now() < until; ++taps) {
    state = await gameState(page);
    if (done(state)) return state;
    if (state.screen === 'game' && state.status < 4) await tap(page, 640, 1400);
    await sleep((kGaps[taps % kGaps.length] * 1000) / 60 / pace);
  }
  throw new Error(`careless play did not end within ${ms / 1000} s; the game shows ${JSON.stringify(state)}`);
}

// The canvas (or the whole page, with what it shows over the canvas) as a PNG, also written to
// $QV_WEB_TEST_SHOTS/<name>.png when that is set, to be looked at.
async function canvasShot(page, name, wholePage = false) {
  const png = wholePage ? await page.screenshot({ type: 'png' }) : await (await page.$('#canvas')).screenshot({ type: 'png' });
  const dir = process.env.QV_WEB_TEST_SHOTS;
  if (dir) {
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, name + '.png'), png);
  }
  return png;
}

// The share of the pixels of a CSS-pixel box of the canvas (x, y its top left) within `tolerance`
// levels of `rgb`, read from the canvas's pixels as shown (a screenshot of the element).
async function shareOfColour(page, box, rgb, tolerance = 24) {
  const shot = await page.screenshot({ type: 'png', clip: box });
  return page.evaluate(async (base64, colour, within) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let near = 0;
    for (let i = 0; i < data.length; i += 4) {
      if ([0, 1, 2].every((c) => Math.abs(data[i + c] - colour[c]) <= within)) ++near;
    }
    return near / (data.length / 4);
  }, shot.toString('base64'), rgb, tolerance);
}

function stored(page) {
  return page.evaluate(() => JSON.parse(Module.FS.readFile('/data/settings.json', { encoding: 'utf8' })));
}

module.exports = { kWidth, kHeight, kSeed, sleep, toPage, openGame, gameState, waitForState, tap, windowToPage,
  playCarelessly, canvasShot, shareOfColour, stored };
